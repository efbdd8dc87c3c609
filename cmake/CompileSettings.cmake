# One set of compile settings for every target of the project.
add_library(vat_compile_settings INTERFACE)
target_compile_features(vat_compile_settings INTERFACE cxx_std_20)
target_compile_options(vat_compile_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough
    $<$<BOOL:${VAT_WERROR}>:-Werror>)
target_compile_definitions(vat_compile_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER)

# -DVAT_SANITIZE=address,undefined builds everything under those sanitizers; a
# memory fault is found there, not guessed at.
set(VAT_SANITIZE "" CACHE STRING "Sanitizers to build with (for example address,undefined)")
set(VAT_SANITIZER_ENV "")
if(VAT_SANITIZE)
    set(vat_sanitizers ${VAT_SANITIZE})
    # GCC leaves a float cast out of range out of "undefined"; it is undefined all the same
    if(VAT_SANITIZE MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        string(APPEND vat_sanitizers ",float-cast-overflow")
    endif()
    add_compile_options(-fsanitize=${vat_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${vat_sanitizers})
    # What every test of a sanitizer build runs with: the first fault ends the test as failed.
    # Leaks are checked against the suppressions of third-party libraries in lsan.supp. GLib's
    # slice allocator goes to malloc, so the sanitizer sees GLib's memory too.
    set(VAT_SANITIZER_ENV
        "G_SLICE=always-malloc"
        "ASAN_OPTIONS=abort_on_error=1:halt_on_error=1:strict_init_order=1:check_initialization_order=1"
        "UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endif()
