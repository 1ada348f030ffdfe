# Installation into a temporary stage: the program, its desktop entry and
# icon, and the record directory with its permissions. The stage (DESTDIR)
# keeps the record directory away from the machine's own.
add_test(NAME install
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_check.sh
            ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${MINIMO_RECORD_DIR})
# Skipped, not failed, on a machine without desktop-file-validate.
set_tests_properties(install PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77 LABELS program)
