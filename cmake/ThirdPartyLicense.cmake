# Concatenates the Debian copyright files of PACKAGES into OUT.
set(text "TovirInput Deployer uses the following libraries and data.\n")
foreach(pkg IN LISTS PACKAGES)
  set(file /usr/share/doc/${pkg}/copyright)
  if(EXISTS ${file})
    file(READ ${file} body)
    string(APPEND text "\n==================================================================\n"
                       "${pkg}\n"
                       "==================================================================\n\n"
                       "${body}")
  endif()
endforeach()
file(WRITE ${OUT} "${text}")
