#pragma once
// Vector kernels built for several x86-64 levels, one of them picked at run time. A kernel
// writes its body once (an inline template) and instantiates it under each level:
//
//   SUPPORT_TARGET_V4 void kernel_v4(...) { body<...>(...); }
//   const support::Variants<Fn> KERNEL = {kernel_base, kernel_v3, kernel_v4};
//   ... KERNEL.pick()(...)        the machine's variant
//   ... KERNEL[isa](...)          one given variant (tests run each that the machine runs)
//
// A file whose kernels multiply and add keeps the two apart in every variant
// (#pragma GCC optimize("fp-contract=off")): no fused multiply-add, so that each variant
// gives the bits of the plain loops.
namespace support {

// base: the x86-64 base instruction set; v3: 256-bit vectors (AVX2, FMA); v4: 512-bit
// vectors (AVX-512 F, BW, CD, DQ, VL).
enum class Isa { base, v3, v4 };
inline constexpr Isa ISAS[] = {Isa::base, Isa::v3, Isa::v4};

// Whether this machine executes code built for the level.
bool cpu_runs(Isa isa);
// The widest level this machine executes, probed once.
Isa cpu_isa();

// One kernel compiled once per level.
template <class Fn>
struct Variants {
    Fn base, v3, v4;
    Fn operator[](Isa isa) const { return isa == Isa::v4 ? v4 : isa == Isa::v3 ? v3 : base; }
    Fn pick() const { return (*this)[cpu_isa()]; }
};

}  // namespace support

#define SUPPORT_TARGET_V3 __attribute__((target("arch=x86-64-v3")))
#define SUPPORT_TARGET_V4 __attribute__((target("arch=x86-64-v4")))
