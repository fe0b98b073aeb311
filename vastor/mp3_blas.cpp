// The two BLAS products of the MP3 step, through the Fortran entry points of OpenBLAS.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "vastor/mp3.h"

extern "C" {
void dgemm_(const char* ta, const char* tb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b,
            const int* ldb, const double* beta, double* c, const int* ldc);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* beta, double* c, const int* ldc);
void openblas_set_num_threads(int n);
}

namespace vastor {

namespace {
// OpenBLAS picks its kernels by the processor's model when it starts, and a model newer
// than the library (a recent Xeon, as cloud machines report it) gets the generic SSE3
// kernels, five times slower. Where the user has not chosen, the choice follows what the
// processor and the system support: the AVX-512 kernels, or else the AVX2 ones. A
// constructor of the first priority: it runs before OpenBLAS's own.
#if defined(__x86_64__)
[[gnu::constructor(101)]] void choose_blas_kernels() {
    __builtin_cpu_init();
    const char* core = nullptr;
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"))
        core = "SkylakeX";
    else if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        core = "Haswell";
    if (core != nullptr) ::setenv("OPENBLAS_CORETYPE", core, 0);
}
#endif

// The programs of the suite run on one core each.
void one_thread() {
    static const bool done = [] {
        openblas_set_num_threads(1);
        return true;
    }();
    (void)done;
}
}  // namespace

// OpenBLAS maps one work buffer of BLAS_BUFFER bytes at its first product and keeps it for
// the rest of the run; a mapping the system refuses it retries for ever.
void mp3_blas_ready() {
    one_thread();
    static bool ready = false;
    if (ready) return;
    // Room for the buffer, asked for first by us: a refusal here is a shortage we can
    // report. Given back at once, the room is OpenBLAS's at its first product (nothing
    // else is allocated in between), and every later product reuses that buffer.
    // The first product is large enough not to take a kernel for small matrices, which
    // works without the buffer. A shortage is reported by MP3CAL with the step's need.
    constexpr int N = 128;
    std::vector<double> a(std::size_t(2) * N * N, 0.0);
    void* room = ::mmap(nullptr, BLAS_BUFFER, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) throw std::bad_alloc();
    ::munmap(room, BLAS_BUFFER);
    const double one = 1.0, zero = 0.0;
    dgemm_("N", "N", &N, &N, &N, &one, a.data(), &N, a.data(), &N, &zero, a.data() + N * N, &N);
    ready = true;
}

void mp3_gemm(bool ta, bool tb, int m, int n, int k, const double* a, int lda, const double* b,
              int ldb, double* c, int ldc) {
    one_thread();
    const double one = 1.0, zero = 0.0;
    if (m <= 0 || n <= 0) return;
    if (k <= 0) {
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) c[i + static_cast<size_t>(ldc) * j] = 0.0;
        return;
    }
    dgemm_(ta ? "T" : "N", tb ? "T" : "N", &m, &n, &k, &one, a, &lda, b, &ldb, &zero, c, &ldc);
}

void mp3_syrk(int n, int k, const double* a, int lda, double* c, int ldc) {
    one_thread();
    const double one = 1.0, zero = 0.0;
    if (n <= 0) return;
    if (k <= 0) {
        for (int j = 0; j < n; ++j)
            for (int i = j; i < n; ++i) c[i + static_cast<size_t>(ldc) * j] = 0.0;
        return;
    }
    dsyrk_("L", "N", &n, &k, &one, a, &lda, &zero, c, &ldc);
}

}  // namespace vastor
