// libgsf, with the GLib and GObject functions the compound document reader uses, loaded
// when the first document is read. Commands that never read one (the deployment family,
// most starts) do not pay for loading libgsf and the GLib, GObject and GIO it brings.
#pragma once

#include <gsf/gsf.h>

namespace skins {

// Library file loaded: the run-time name of the libgsf the program is built with.
inline constexpr char kGsfLibraryFile[] = "libgsf-1.so.114";

struct GsfLibrary {
  decltype(&::gsf_infile_get_type) infile_get_type;
  decltype(&::gsf_infile_num_children) infile_num_children;
  decltype(&::gsf_infile_name_by_index) infile_name_by_index;
  decltype(&::gsf_infile_child_by_index) infile_child_by_index;
  decltype(&::gsf_infile_msole_new) infile_msole_new;
  decltype(&::gsf_input_size) input_size;
  decltype(&::gsf_input_seek) input_seek;
  decltype(&::gsf_input_read) input_read;
  decltype(&::gsf_input_memory_new) input_memory_new;
  decltype(&::g_type_check_instance_is_a) type_check_instance_is_a;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_error_free) error_free;
  decltype(&::g_utf8_validate) utf8_validate;
  decltype(&::g_utf8_get_char) utf8_get_char;
  decltype(&::g_utf8_find_next_char) utf8_find_next_char;
  decltype(&::g_unichar_toupper) unichar_toupper;

  // Whether `input` is a storage object (GSF_IS_INFILE).
  bool IsInfile(GsfInput* input) const {
    return input != nullptr &&
           type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(input), infile_get_type());
  }
};

// The library, loaded and initialised (gsf_init) on the first call and kept until exit;
// nullptr, said once on stderr, when it cannot be loaded.
const GsfLibrary* Gsf();

}  // namespace skins
