#pragma once
// The fixed identity of the control class, shared by the library and its hosts.

#include <QString>

#include <cstdint>

namespace ComIdentity {

inline constexpr char16_t ProgId[] = u"Reelkit.Reelpane";
inline constexpr char ClassId[] = "{6F2B8C4E-3A1D-4E57-9B60-52C7D1A8E913}";
inline constexpr char ClassFactoryInterface[] = "{00000001-0000-0000-C000-000000000046}";
inline constexpr char LibraryId[] = "{A41E0D37-8F25-4C6B-B1D9-7E3F20C5A684}";

// Result codes of the exports, as COM spells them.
inline constexpr std::int32_t Ok = 0;
inline constexpr std::int32_t False = 1;
inline constexpr std::int32_t ClassNotAvailable = std::int32_t(0x80040111u);
inline constexpr std::int32_t NoInterface = std::int32_t(0x80004002u);
inline constexpr std::int32_t InvalidPointer = std::int32_t(0x80004003u);
inline constexpr std::int32_t RegistrationFailed = std::int32_t(0x80040200u);

} // namespace ComIdentity
