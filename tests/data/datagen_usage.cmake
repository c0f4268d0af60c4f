# vumo-datagen with bad arguments: exit code 2, and on standard error first the fault (which
# argument, and why), then the usage. Each case is "ARGUMENTS|FAULT".
set(cases
    "--generate|--generate needs a LEVEL and a SEED"
    "--generate 3|--generate needs a LEVEL and a SEED"
    "--generate 0 5|--generate: LEVEL \"0\" is no whole number from 1 to 16"
    "--generate 17 5|--generate: LEVEL \"17\" is no whole number from 1 to 16"
    "--generate x 5|--generate: LEVEL \"x\" is no whole number from 1 to 16"
    "--generate 3 -1|--generate: SEED \"-1\" is no whole number from 0 to 18446744073709551615"
    "--generate 3 18446744073709551616|--generate: SEED \"18446744073709551616\" is no whole number from 0 to 18446744073709551615"
    "--generate 3 5 a b|a second FOLDER b (the first is a)"
    "--generate 3 5 --generate 3 5|--generate is given twice"
    "--generate 3 5 --no-video|--generate does not go with --no-video"
    "--from x.txt --generate 3 5|--generate does not go with --from"
    "--from|--from needs a value"
    "--from x.txt --icons|--from does not go with --icons"
    "--bogus out|unknown option --bogus"
    "--icons --campaign out|--icons does not go with --campaign"
    "--no-video|no FOLDER given")
foreach(case ${cases})
    string(REGEX MATCH "^([^|]*)\\|(.*)$" _ "${case}")
    separate_arguments(args UNIX_COMMAND "${CMAKE_MATCH_1}")
    set(expected "${CMAKE_MATCH_2}")
    execute_process(COMMAND ${GENERATOR} ${args}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(NOT result EQUAL 2)
        message(SEND_ERROR "'${case}': exit code ${result}, expected 2")
    endif()
    string(FIND "${error}" "vumo-datagen: ${expected}\nusage: vumo-datagen" at)
    if(at EQUAL -1)
        message(SEND_ERROR "'${case}': standard error \"${error}\" lacks \"${expected}\" before the usage")
    endif()
    if(NOT output STREQUAL "")
        message(SEND_ERROR "'${case}': wrote \"${output}\" to standard output")
    endif()
endforeach()
