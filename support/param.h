#pragma once
// Build limits shared by every program of the suite.
namespace support {
inline constexpr int NBASM = 200;   // basis functions (and MOs)
inline constexpr int NSHLMX = 400;  // shells
inline constexpr int NPRIMX = 600;  // primitives
inline constexpr int NATMX = 66;    // atoms
inline constexpr int LMAX = 5;      // angular-momentum slots in the generator (L + 1)
inline constexpr int NWBUF = 4096;  // entries per integral-file record
}  // namespace support
