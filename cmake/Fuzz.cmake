# vat_add_fuzz(name SOURCES ... [LIBS ...] [SECONDS n] [SEED n] [MAX_LENGTH n]
#              [MAX_ALLOCATION_MB n] [LABELS ...])
#
# A bounded fuzz target. Its sources define
#     extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
# and abort (a failed check, or a sanitizer) when an input breaks a rule. A plain driver
# (tests/fuzz/FuzzDriver.cpp) feeds it random inputs from a fixed seed for SECONDS, so a run is
# repeatable and fits the CI budget; it also replays input files given on its command line.
# MAX_ALLOCATION_MB caps one allocation under AddressSanitizer: a target whose inputs are a few
# hundred bytes sets it, so a length believed from the input and allocated is a finding.
# The target is built in every build (warnings are errors there too) and registered with CTest,
# label "fuzz", only in a sanitizer build (-DVAT_SANITIZE=...), where a fault is caught.
# `cmake --build <dir> --target vat_fuzz` builds every fuzz target.
function(vat_add_fuzz name)
    cmake_parse_arguments(F "" "SECONDS;SEED;MAX_LENGTH;MAX_ALLOCATION_MB" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT F_SOURCES)
        message(FATAL_ERROR "vat_add_fuzz(${name}): SOURCES is required")
    endif()
    if(NOT F_SECONDS)
        set(F_SECONDS 5)
    endif()
    if(NOT F_SEED)
        set(F_SEED 1)
    endif()
    if(NOT F_MAX_LENGTH)
        set(F_MAX_LENGTH 512)
    endif()
    if(NOT TARGET vat_fuzz_driver)
        add_library(vat_fuzz_driver STATIC ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzDriver.cpp)
        target_link_libraries(vat_fuzz_driver PUBLIC vat_compile_settings)
        vat_forbid_widgets(vat_fuzz_driver)
    endif()
    if(NOT TARGET vat_fuzz)
        add_custom_target(vat_fuzz)
    endif()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE vat_compile_settings vat_fuzz_driver ${F_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    add_dependencies(vat_fuzz ${name})
    if(VAT_SANITIZE)
        add_test(NAME ${name} COMMAND ${name} --seconds ${F_SECONDS} --seed ${F_SEED}
                                              --max-length ${F_MAX_LENGTH})
        math(EXPR timeout "${F_SECONDS} * 10 + 60")
        set(environment "${VAT_SANITIZER_ENV}")
        if(F_MAX_ALLOCATION_MB)
            string(REPLACE "ASAN_OPTIONS=" "ASAN_OPTIONS=max_allocation_size_mb=${F_MAX_ALLOCATION_MB}:"
                environment "${environment}")
        endif()
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "LC_ALL=C.UTF-8;${environment}"
            LABELS "fuzz;${F_LABELS}" TIMEOUT ${timeout})
    endif()
endfunction()
