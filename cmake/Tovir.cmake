# Warnings for the project's own targets.
function(tovir_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wno-missing-field-initializers)
endfunction()

# Copies FILES (full paths) into DEST at build time and appends the copies to the list
# variable OUTPUTS_VAR, for a custom target to depend on.
function(tovir_copy_files OUTPUTS_VAR DEST)
  set(outputs ${${OUTPUTS_VAR}})
  foreach(src IN LISTS ARGN)
    get_filename_component(name ${src} NAME)
    add_custom_command(OUTPUT ${DEST}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${DEST}/${name}
      DEPENDS ${src} VERBATIM)
    list(APPEND outputs ${DEST}/${name})
  endforeach()
  set(${OUTPUTS_VAR} ${outputs} PARENT_SCOPE)
endfunction()
