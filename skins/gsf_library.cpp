/*
 * Loads libgsf at run time and binds the GSF, GLib and GObject functions the compound document
 * reader calls into one GsfLibrary table. Gsf() runs Load once and hands every caller the same
 * result. That result is the filled table, or nullptr when the library or any function is missing.
 */
#include "skins/gsf_library.h"

#include <dlfcn.h>

#include <iostream>
#include <mutex>

namespace skins {
namespace {

template <typename Function>
bool Bind(void* handle, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(handle, name));
  return *function != nullptr;
}

const GsfLibrary* Load() {
  // Never unloaded: GObject types cannot be registered twice in a process.
  void* handle = dlopen(kGsfLibraryFile, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    std::cerr << "tovirinput-deployer: " << (reason ? reason : kGsfLibraryFile) << '\n';
    return nullptr;
  }
  // The table is static so the pointer returned below stays valid for the rest of the run.
  static GsfLibrary gsf;
  decltype(&::gsf_init) init = nullptr;
  // The && chain stops at the first missing symbol. RTLD_NOW has already resolved the library's
  // own symbols, so a failure here means the name is absent.
  bool ok = Bind(handle, "gsf_init", &init) &&
            Bind(handle, "gsf_infile_get_type", &gsf.infile_get_type) &&
            Bind(handle, "gsf_infile_num_children", &gsf.infile_num_children) &&
            Bind(handle, "gsf_infile_name_by_index", &gsf.infile_name_by_index) &&
            Bind(handle, "gsf_infile_child_by_index", &gsf.infile_child_by_index) &&
            Bind(handle, "gsf_infile_msole_new", &gsf.infile_msole_new) &&
            Bind(handle, "gsf_input_size", &gsf.input_size) &&
            Bind(handle, "gsf_input_seek", &gsf.input_seek) &&
            Bind(handle, "gsf_input_read", &gsf.input_read) &&
            Bind(handle, "gsf_input_memory_new", &gsf.input_memory_new) &&
            Bind(handle, "g_type_check_instance_is_a", &gsf.type_check_instance_is_a) &&
            Bind(handle, "g_object_unref", &gsf.object_unref) &&
            Bind(handle, "g_error_free", &gsf.error_free) &&
            Bind(handle, "g_utf8_validate", &gsf.utf8_validate) &&
            Bind(handle, "g_utf8_get_char", &gsf.utf8_get_char) &&
            Bind(handle, "g_utf8_find_next_char", &gsf.utf8_find_next_char) &&
            Bind(handle, "g_unichar_toupper", &gsf.unichar_toupper);
  if (!ok) {
    std::cerr << "tovirinput-deployer: " << kGsfLibraryFile << " lacks a function it should have\n";
    return nullptr;
  }
  // gsf_init runs only after every binding has succeeded.
  init();
  return &gsf;
}

}  // namespace

const GsfLibrary* Gsf() {
  // The function-local static runs Load at most once, even when threads call this together. A
  // nullptr result is kept as well, so the error is printed only once.
  static const GsfLibrary* gsf = Load();  // thread-safe, once
  return gsf;
}

}  // namespace skins
