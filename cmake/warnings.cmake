# Warnings on for every target of the project.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The records mirror platform layouts with packed sub-records on purpose.
  add_compile_options(-Wno-address-of-packed-member)
endif()
