/*
 * Builds the imported word table in the imports workspace and copies it into the user data
 * directory's build folder. CompileImportsIn points the engine at the workspace, clears stale
 * build output and deploys the schema. It then builds the table with the given cell-dictionary
 * function and places it with CopyInPlace, while RemoveTree clears old output. Each failing step
 * returns its own code.
 */
#include "deployment/compile_imports.h"

#include <unistd.h>

#include <system_error>

#include "base/paths.h"
#include "config/engine_additions.h"
#include "deployment/deployer.h"

namespace fs = std::filesystem;

namespace deployment {
namespace {

// Removes a folder with everything in it, also where folders were made read-only.
void RemoveTree(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dir, ec))) return;
  if (fs::is_directory(fs::symlink_status(dir, ec))) {
    // Owner permissions are added to every folder, without following symlinked ones, because
    // removing an entry needs write and search permission on the folder holding it.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      }
    }
  }
  fs::remove_all(dir, ec);
}

// Copies `source` to a temporary file beside `target` and renames it over `target`.
bool CopyInPlace(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  // The process id keeps concurrent runs from writing to the same temporary file.
  const fs::path temp = target.string() + ".new." + std::to_string(::getpid());
  if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temp, ec);
    return false;
  }
  // rename replaces target in one step, so a reader that still has the old file open keeps its
  // content.
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

int CompileImportsIn(const fs::path& user_dir, const std::string& shared_dir,
                     Bool (*deploy_cell_dict)(const char*)) {
  const fs::path workspace = user_dir / config::kImportsFolder;
  const fs::path service_build = user_dir / "build";
  Deployer deployer;
  if (user_dir.empty() || !deployer.Setup(workspace.string(), shared_dir)) {
    return kCompileImportsSchemaFailed;
  }
  std::error_code ec;
  // The aside copy left by a previous run is removed first, before any later step can fail.
  fs::remove_all(service_build / kImportsTableAsideFile, ec);
  // The working directory moves into the workspace and stays there after the function returns.
  fs::current_path(workspace, ec);
  // Old build output of the workspace is removed, so only this run's output is found afterwards.
  RemoveTree(workspace / "build");

  const std::string schema_file = (workspace / kImportsSchemaFile).string();
  if (!RimeDeploySchema(schema_file.c_str())) return kCompileImportsSchemaFailed;
  // What the schema's deployment made of the placeholder dictionary is not the table.
  const fs::path table = workspace / "build" / kImportsTableFile;
  // Deleting the schema's output makes the is_regular_file check below prove that deploy_cell_dict
  // wrote the table.
  fs::remove(table, ec);
  if (!deploy_cell_dict(kImportsDictName)) return kCompileImportsDictFailed;
  if (!fs::is_regular_file(table, ec)) return kCompileImportsNoTable;

  fs::create_directories(service_build, ec);
  const fs::path target = service_build / kImportsTableFile;
  if (CopyInPlace(table, target)) return kCompileImportsDone;
  // When the rename over the old table fails, the old table is renamed aside to free its name, and
  // the copy is tried once more.
  fs::rename(target, service_build / kImportsTableAsideFile, ec);
  return CopyInPlace(table, target) ? kCompileImportsDone : kCompileImportsNotPlaced;
}

int CompileImports() {
  return CompileImportsIn(base::UserDataDir(), base::SharedDataDir(), RimeDeployCellDict);
}

}  // namespace deployment
