# The real binary under a virtual X server: a player starts the game, gives
# a name, answers one question and leaves by the exit button, with real key
# presses sent through xdotool. It gets its own record directory, so it
# never touches the machine's records.
set(MINIMO_SMOKE_RECORD_DIR "${CMAKE_CURRENT_BINARY_DIR}/smoke-records")

add_executable(minimo_smoke ${PROJECT_SOURCE_DIR}/main.cpp)
target_compile_definitions(minimo_smoke PRIVATE MINIMO_RECORD_DIR="${MINIMO_SMOKE_RECORD_DIR}")
target_link_libraries(minimo_smoke PRIVATE minimo_game)
target_compile_options(minimo_smoke PRIVATE -Wall -Wextra)

add_test(NAME smoke
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/smoke.sh $<TARGET_FILE:minimo_smoke> ${MINIMO_SMOKE_RECORD_DIR})
# Skipped, not failed, on a machine without xvfb-run or xdotool.
set_tests_properties(smoke PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
    ENVIRONMENT "${MINIMO_SANITIZER_ENVIRONMENT}" LABELS program)
