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
if(VAT_SANITIZE)
    add_compile_options(-fsanitize=${VAT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${VAT_SANITIZE})
endif()
