# Compiles the German locale, whose decimal point is a comma, into LOCALE_DIR
# for the number tests: the system may have no such locale installed, and
# compiling one while the tests run takes long on a busy machine. localedef
# also ends with status 1 for mere warnings, so its result is not checked
# here: a locale that could not be made (no locale sources) leaves the tests
# to say what to install.
#   cmake -DLOCALEDEF=... -DLOCALE_DIR=... -DSTAMP=... -P MakeTestLocale.cmake
file(REMOVE_RECURSE "${LOCALE_DIR}")
file(MAKE_DIRECTORY "${LOCALE_DIR}")
execute_process(COMMAND "${LOCALEDEF}" -i de_DE -f UTF-8 "${LOCALE_DIR}/de_DE.UTF-8" OUTPUT_QUIET ERROR_QUIET)
file(TOUCH "${STAMP}")
