# tollaro_warnings(target): the project's warning set, errors under TOLLARO_WERROR.
function(tollaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TOLLARO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
