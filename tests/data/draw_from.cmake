# vumo-datagen --from DRAWING [FOLDER] as an author runs it: a sample drawing gives its committed
# scene, in FOLDER or in the current folder; a faulty drawing gives exit code 1 and a message
# naming its line, and writes nothing.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/here)

function(expect_same generated committed)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${generated} ${committed}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "${generated} differs from ${committed}")
    endif()
endfunction()

execute_process(COMMAND ${GENERATOR} --from ${PUZZLES}/stufen.txt ${OUT}
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "--from with a folder failed (${result}): ${error}")
endif()
expect_same(${OUT}/scene023.vum ${DATA}/scene023.vum)

execute_process(COMMAND ${GENERATOR} --from ${PUZZLES}/terrassen.txt
                WORKING_DIRECTORY ${OUT}/here RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "--from without a folder failed (${result}): ${error}")
endif()
expect_same(${OUT}/here/scene029.vum ${DATA}/scene029.vum)

file(WRITE ${OUT}/bad.txt "file: bad.vum\ntitle: Bad\ndifficulty: easy\ngrid: 3\n"
     "ground: # Sockel\ntop: flach 000000 000000\nside: flach 000000 000000\n"
     "bottom: flach 000000 000000\nlayer\n##\n###\n")
set(cases "${OUT}/bad.txt|bad.txt:11: row has 3 symbols, the grid needs 2"
          "${OUT}/missing.txt|missing.txt: ")
foreach(case ${cases})
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 drawing)
    list(GET case 1 expected)
    execute_process(COMMAND ${GENERATOR} --from ${drawing} ${OUT}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 1)
        message(FATAL_ERROR "--from ${drawing}: exit code ${result}, expected 1")
    endif()
    string(FIND "${error}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "--from ${drawing}: message \"${error}\" lacks \"${expected}\"")
    endif()
    if(NOT output STREQUAL "")
        message(FATAL_ERROR "--from ${drawing}: wrote \"${output}\" to standard output")
    endif()
endforeach()
if(EXISTS ${OUT}/bad.vum)
    message(FATAL_ERROR "a faulty drawing left ${OUT}/bad.vum")
endif()
