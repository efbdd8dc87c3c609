// A component file for the registration tests: its DllRegisterServer adds a
// line to the file named by VAT_COMPONENT_MARKER.
#include <cstdlib>
#include <fstream>

#if defined(_WIN32)
#define COMPONENT_EXPORT __declspec(dllexport)
#else
#define COMPONENT_EXPORT __attribute__((visibility("default")))
#endif

#if defined(WITH_REGISTER_SERVER)
extern "C" COMPONENT_EXPORT int DllRegisterServer()
{
    if (const char *marker = std::getenv("VAT_COMPONENT_MARKER")) {
        std::ofstream out(marker, std::ios::app);
        out << "registered\n";
    }
    return 0;
}
#else
extern "C" COMPONENT_EXPORT int DllUnregisterServer()
{
    return 0;
}
#endif
