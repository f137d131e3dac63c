# tollaro_warnings(target): the project's warning set, errors under TOLLARO_WERROR.
function(tollaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports -Wrestrict inside std::string assignments at -O2 (a known false positive).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TOLLARO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
