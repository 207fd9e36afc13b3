// "compile_imports": compiles the imported pinyin word table in the imports workspace of the
// user data directory and puts it where the input method service loads it.
#pragma once

#include <rime_api.h>

#include <filesystem>
#include <string>

namespace deployment {

inline constexpr int kCompileImportsDone = 0;
inline constexpr int kCompileImportsSchemaFailed = -1;
inline constexpr int kCompileImportsDictFailed = -2;
inline constexpr int kCompileImportsNoTable = -3;
inline constexpr int kCompileImportsNotPlaced = -4;

// The combined dictionary of the imported word lists, its schema and its table.
inline constexpr const char kImportsDictName[] = "pinyin_imports";
inline constexpr const char kImportsSchemaFile[] = "pinyin_imports.schema.yaml";
inline constexpr const char kImportsTableFile[] = "pinyin_imports.table.bin";
inline constexpr const char kImportsTableAsideFile[] = "pinyin_imports.table.bin.del";

// The mode: CompileImportsIn on UserDataDir() and SharedDataDir().
int CompileImports();

// Sets the engine up with `user_dir`/imports as its user data directory, deploys the
// imports schema there, builds the table with `deploy_cell_dict` and copies it into
// `user_dir`/build. The old table there is replaced by a rename, so that a service that
// has it mapped keeps reading the old file; when even that fails, the old table is moved
// aside to "pinyin_imports.table.bin.del" (removed at the start of the next run) and the
// copy is tried once more. Returns one of the codes above; the working directory is left
// in the workspace.
int CompileImportsIn(const std::filesystem::path& user_dir, const std::string& shared_dir,
                     Bool (*deploy_cell_dict)(const char*));

}  // namespace deployment
