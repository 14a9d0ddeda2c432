# Run by CPack before it packs: the compilers' .comment and the .note
# section go from the programs, as Debian's own packaging strips them.
file(GLOB zq_programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program ${zq_programs})
  execute_process(COMMAND "${CPACK_OBJCOPY}" --remove-section=.comment --remove-section=.note "${program}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not strip ${program}")
  endif()
endforeach()
