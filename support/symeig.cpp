// Eigenvalues and eigenvectors of a real symmetric matrix: the EISPACK routines rs, rsp,
// tred1, tred2, tred3, tql2, tqlrat, trbak3, epslon and pythag, in their published order
// of operations. Indices in the code are 1-based, as in the published routines; the small
// views below map them onto the 0-based arrays.
#include "support/symeig.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace support {
namespace {

// A vector with 1-based access.
struct Vec {
    double* p;
    double& operator()(int i) const { return p[i - 1]; }
};

// A matrix stored by columns with leading dimension ld, 1-based (i, j) access.
struct Cols {
    double* p;
    int ld;
    double& operator()(int i, int j) const {
        return p[static_cast<std::int64_t>(j - 1) * ld + (i - 1)];
    }
};

// Fortran SIGN(a, b): |a| with the sign of b.
inline double sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

}  // namespace

double EPSEST(double x) {
    // volatile keeps each step a rounded double operation.
    volatile double a = 4.0 / 3.0;
    volatile double b, c, e;
    do {
        b = a - 1.0;
        c = b + b + b;
        e = std::fabs(c - 1.0);
    } while (e == 0.0);
    return e * std::fabs(x);
}

double SAFHYP(double a, double b) {
    // A NaN argument would keep the iteration below from ever reaching t = 4.
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    double p = std::fmax(std::fabs(a), std::fabs(b));
    if (p == 0.0) return p;
    double r = std::fmin(std::fabs(a), std::fabs(b)) / p;
    r = r * r;
    for (;;) {
        const double t = 4.0 + r;
        // t > 4 fails both at convergence and for inf/inf (r NaN), where p is already inf.
        if (!(t > 4.0)) break;
        const double s = r / t;
        const double u = 1.0 + 2.0 * s;
        p = u * p;
        const double q = s / u;
        r = q * q * r;
    }
    return p;
}

// Householder reduction of the lower triangle of A to tridiagonal form (tred1). On return
// the strict lower triangle of A holds the reflections, the diagonal of A the original
// diagonal; E(1) = 0.
void HHTRI1(int nm, int n, double* a_, double* d_, double* e_, double* e2_) {
    const Cols a{a_, nm};
    const Vec d{d_}, e{e_}, e2{e2_};
    for (int i = 1; i <= n; ++i) {
        d(i) = a(n, i);
        a(n, i) = a(i, i);
    }
    for (int i = n; i >= 1; --i) {
        const int l = i - 1;
        double h = 0.0;
        double scale = 0.0;
        if (l >= 1) {
            // scale row
            for (int k = 1; k <= l; ++k) scale += std::fabs(d(k));
        }
        if (l < 1 || scale == 0.0) {
            for (int j = 1; j <= l; ++j) {
                d(j) = a(l, j);
                a(l, j) = a(i, j);
                a(i, j) = 0.0;
            }
            e(i) = 0.0;
            e2(i) = 0.0;
            continue;
        }
        for (int k = 1; k <= l; ++k) {
            d(k) /= scale;
            h += d(k) * d(k);
        }
        e2(i) = scale * scale * h;
        double f = d(l);
        double g = -sign(std::sqrt(h), f);
        e(i) = scale * g;
        h -= f * g;
        d(l) = f - g;
        if (l != 1) {
            // form A*u
            for (int j = 1; j <= l; ++j) e(j) = 0.0;
            for (int j = 1; j <= l; ++j) {
                f = d(j);
                g = e(j) + a(j, j) * f;
                for (int k = j + 1; k <= l; ++k) {
                    g += a(k, j) * d(k);
                    e(k) += a(k, j) * f;
                }
                e(j) = g;
            }
            // form p
            f = 0.0;
            for (int j = 1; j <= l; ++j) {
                e(j) /= h;
                f += e(j) * d(j);
            }
            h = f / (h + h);
            // form q
            for (int j = 1; j <= l; ++j) e(j) -= h * d(j);
            // form reduced A
            for (int j = 1; j <= l; ++j) {
                f = d(j);
                g = e(j);
                for (int k = j; k <= l; ++k) a(k, j) = a(k, j) - f * e(k) - g * d(k);
            }
        }
        for (int j = 1; j <= l; ++j) {
            f = d(j);
            d(j) = a(l, j);
            a(l, j) = a(i, j);
            a(i, j) = f * scale;
        }
    }
}

// Householder reduction to tridiagonal form with the orthogonal transformation
// accumulated in Z (tred2). A is only read.
void HHTRI2(int nm, int n, const double* a_, double* d_, double* e_, double* z_) {
    if (n < 1) return;
    const Cols z{z_, nm};
    const Vec d{d_}, e{e_};
    auto a = [a_, nm](int i, int j) { return a_[static_cast<std::int64_t>(j - 1) * nm + (i - 1)]; };
    for (int i = 1; i <= n; ++i) {
        for (int j = i; j <= n; ++j) z(j, i) = a(j, i);
        d(i) = a(n, i);
    }
    if (n > 1) {
        for (int i = n; i >= 2; --i) {
            const int l = i - 1;
            double h = 0.0;
            double scale = 0.0;
            if (l >= 2) {
                // scale row
                for (int k = 1; k <= l; ++k) scale += std::fabs(d(k));
            }
            if (l < 2 || scale == 0.0) {
                e(i) = d(l);
                for (int j = 1; j <= l; ++j) {
                    d(j) = z(l, j);
                    z(i, j) = 0.0;
                    z(j, i) = 0.0;
                }
                d(i) = h;
                continue;
            }
            for (int k = 1; k <= l; ++k) {
                d(k) /= scale;
                h += d(k) * d(k);
            }
            double f = d(l);
            double g = -sign(std::sqrt(h), f);
            e(i) = scale * g;
            h -= f * g;
            d(l) = f - g;
            // form A*u
            for (int j = 1; j <= l; ++j) e(j) = 0.0;
            for (int j = 1; j <= l; ++j) {
                f = d(j);
                z(j, i) = f;
                g = e(j) + z(j, j) * f;
                for (int k = j + 1; k <= l; ++k) {
                    g += z(k, j) * d(k);
                    e(k) += z(k, j) * f;
                }
                e(j) = g;
            }
            // form p
            f = 0.0;
            for (int j = 1; j <= l; ++j) {
                e(j) /= h;
                f += e(j) * d(j);
            }
            const double hh = f / (h + h);
            // form q
            for (int j = 1; j <= l; ++j) e(j) -= hh * d(j);
            // form reduced A
            for (int j = 1; j <= l; ++j) {
                f = d(j);
                g = e(j);
                for (int k = j; k <= l; ++k) z(k, j) = z(k, j) - f * e(k) - g * d(k);
                d(j) = z(l, j);
                z(i, j) = 0.0;
            }
            d(i) = h;
        }
        // accumulate the transformations
        for (int i = 2; i <= n; ++i) {
            const int l = i - 1;
            z(n, l) = z(l, l);
            z(l, l) = 1.0;
            const double h = d(i);
            if (h != 0.0) {
                for (int k = 1; k <= l; ++k) d(k) = z(k, i) / h;
                for (int j = 1; j <= l; ++j) {
                    double g = 0.0;
                    for (int k = 1; k <= l; ++k) g += z(k, i) * z(k, j);
                    for (int k = 1; k <= l; ++k) z(k, j) -= g * d(k);
                }
            }
            for (int k = 1; k <= l; ++k) z(k, i) = 0.0;
        }
    }
    for (int i = 1; i <= n; ++i) {
        d(i) = z(n, i);
        z(n, i) = 0.0;
    }
    z(n, n) = 1.0;
    e(1) = 0.0;
}

// Householder reduction of a packed lower triangle (row by row) to tridiagonal form
// (tred3). The reflections stay in A for BAKPCK.
void HHTRIP(int n, int nv, double* a_, double* d_, double* e_, double* e2_) {
    (void)nv;
    const Vec a{a_}, d{d_}, e{e_}, e2{e2_};
    for (int i = n; i >= 1; --i) {
        const int l = i - 1;
        int iz = static_cast<int>(static_cast<std::int64_t>(i) * l / 2);
        double h = 0.0;
        double scale = 0.0;
        // scale row
        for (int k = 1; k <= l; ++k) {
            ++iz;
            d(k) = a(iz);
            scale += std::fabs(d(k));
        }
        if (l < 1 || scale == 0.0) {
            e(i) = 0.0;
            e2(i) = 0.0;
        } else {
            for (int k = 1; k <= l; ++k) {
                d(k) /= scale;
                h += d(k) * d(k);
            }
            e2(i) = scale * scale * h;
            double f = d(l);
            double g = -sign(std::sqrt(h), f);
            e(i) = scale * g;
            h -= f * g;
            d(l) = f - g;
            a(iz) = scale * d(l);
            if (l != 1) {
                // form A*u
                int jk = 1;
                for (int j = 1; j <= l; ++j) {
                    f = d(j);
                    g = 0.0;
                    for (int k = 1; k <= j - 1; ++k) {
                        g += a(jk) * d(k);
                        e(k) += a(jk) * f;
                        ++jk;
                    }
                    e(j) = g + a(jk) * f;
                    ++jk;
                }
                // form p
                f = 0.0;
                for (int j = 1; j <= l; ++j) {
                    e(j) /= h;
                    f += e(j) * d(j);
                }
                const double hh = f / (h + h);
                // form q
                for (int j = 1; j <= l; ++j) e(j) -= hh * d(j);
                // form reduced A
                jk = 1;
                for (int j = 1; j <= l; ++j) {
                    f = d(j);
                    g = e(j);
                    for (int k = 1; k <= j; ++k) {
                        a(jk) = a(jk) - f * e(k) - g * d(k);
                        ++jk;
                    }
                }
            }
        }
        d(i) = a(iz + 1);
        a(iz + 1) = scale * std::sqrt(h);
    }
}

// Implicit QL iteration on the tridiagonal matrix (diagonal D, subdiagonal E(2..N)),
// applying the rotations to the columns of Z (tql2).
void QLVEC(int nm, int n, double* d_, double* e_, double* z_, int& ierr) {
    const Cols z{z_, nm};
    const Vec d{d_}, e{e_};
    ierr = 0;
    if (n <= 1) return;
    for (int i = 2; i <= n; ++i) e(i - 1) = e(i);
    double f = 0.0;
    double tst1 = 0.0;
    e(n) = 0.0;

    for (int l = 1; l <= n; ++l) {
        int j = 0;
        double h = std::fabs(d(l)) + std::fabs(e(l));
        if (tst1 < h) tst1 = h;
        // look for a small subdiagonal element; E(N) = 0 ends the search at N at the latest
        int m = l;
        for (; m < n; ++m) {
            const double tst2 = tst1 + std::fabs(e(m));
            if (tst2 == tst1) break;
        }
        if (m != l) {
            for (;;) {
                if (j == 30) {
                    ierr = l;
                    return;
                }
                ++j;
                // form shift
                const int l1 = l + 1;
                const int l2 = l1 + 1;
                double g = d(l);
                double p = (d(l1) - g) / (2.0 * e(l));
                double r = SAFHYP(p, 1.0);
                d(l) = e(l) / (p + sign(r, p));
                d(l1) = e(l) * (p + sign(r, p));
                const double dl1 = d(l1);
                h = g - d(l);
                for (int i = l2; i <= n; ++i) d(i) -= h;
                f += h;
                // QL transformation
                p = d(m);
                double c = 1.0;
                double c2 = c;
                double c3 = c;
                const double el1 = e(l1);
                double s = 0.0;
                double s2 = 0.0;
                for (int i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e(i);
                    h = c * p;
                    r = SAFHYP(p, e(i));
                    e(i + 1) = s * r;
                    s = e(i) / r;
                    c = p / r;
                    p = c * d(i) - s * g;
                    d(i + 1) = h + s * (c * g + s * d(i));
                    // form vector
                    double* zi = &z(1, i);
                    double* zi1 = &z(1, i + 1);
                    for (int k = 0; k < n; ++k) {
                        h = zi1[k];
                        zi1[k] = s * zi[k] + c * h;
                        zi[k] = c * zi[k] - s * h;
                    }
                }
                p = -s * s2 * c3 * el1 * e(l) / dl1;
                e(l) = s * p;
                d(l) = c * p;
                const double tst2 = tst1 + std::fabs(e(l));
                // converged when E(L) no longer counts against tst1 (a NaN never does)
                if (tst2 == tst1) break;
            }
        }
        d(l) += f;
        e(l) = 0.0;
    }

    // order eigenvalues and eigenvectors
    for (int ii = 2; ii <= n; ++ii) {
        const int i = ii - 1;
        int k = i;
        double p = d(i);
        for (int j = ii; j <= n; ++j) {
            if (d(j) < p) {
                k = j;
                p = d(j);
            }
        }
        if (k != i) {
            d(k) = d(i);
            d(i) = p;
            for (int j = 1; j <= n; ++j) {
                p = z(j, i);
                z(j, i) = z(j, k);
                z(j, k) = p;
            }
        }
    }
}

// Rational QL iteration for the eigenvalues of the tridiagonal matrix with diagonal D and
// squared subdiagonal E2(2..N) (tqlrat). Each eigenvalue is inserted in ascending order as
// it converges.
void QLRAT(int n, double* d_, double* e2_, int& ierr) {
    const Vec d{d_}, e2{e2_};
    ierr = 0;
    if (n <= 1) return;
    for (int i = 2; i <= n; ++i) e2(i - 1) = e2(i);
    double f = 0.0;
    double t = 0.0;
    double b = 0.0;
    double c = 0.0;
    e2(n) = 0.0;

    for (int l = 1; l <= n; ++l) {
        int j = 0;
        double h = std::fabs(d(l)) + std::sqrt(e2(l));
        if (!(t > h)) {
            t = h;
            b = EPSEST(t);
            c = b * b;
        }
        // look for a small squared subdiagonal element; E2(N) = 0 ends the search at N
        int m = l;
        for (; m < n; ++m) {
            if (e2(m) <= c) break;
        }
        if (m != l) {
            for (;;) {
                if (j == 30) {
                    ierr = l;
                    return;
                }
                ++j;
                // form shift
                const int l1 = l + 1;
                double s = std::sqrt(e2(l));
                double g = d(l);
                double p = (d(l1) - g) / (2.0 * s);
                double r = SAFHYP(p, 1.0);
                d(l) = s / (p + sign(r, p));
                h = g - d(l);
                for (int i = l1; i <= n; ++i) d(i) -= h;
                f += h;
                // rational QL transformation
                g = d(m);
                if (g == 0.0) g = b;
                h = g;
                s = 0.0;
                for (int i = m - 1; i >= l; --i) {
                    p = g * h;
                    r = p + e2(i);
                    e2(i + 1) = s * r;
                    s = e2(i) / r;
                    d(i + 1) = h + s * (h + d(i));
                    g = d(i) - e2(i) / g;
                    if (g == 0.0) g = b;
                    h = g * p / r;
                }
                e2(l) = s * g;
                d(l) = h;
                // guard against underflow in the convergence test
                if (h == 0.0) break;
                if (std::fabs(e2(l)) <= std::fabs(c / h)) break;
                e2(l) = h * e2(l);
                if (e2(l) == 0.0) break;
            }
        }
        const double p = d(l) + f;
        // order eigenvalues
        int i = l;
        for (; i >= 2; --i) {
            if (p >= d(i - 1)) break;
            d(i) = d(i - 1);
        }
        d(i) = p;
    }
}

// Back-transformation of the first M columns of Z by the reflections that HHTRIP left in
// the packed array A (trbak3).
void BAKPCK(int nm, int n, int nv, const double* a_, int m, double* z_) {
    (void)nv;
    if (m == 0 || n == 1) return;
    const Cols z{z_, nm};
    auto a = [a_](int i) { return a_[i - 1]; };
    for (int i = 2; i <= n; ++i) {
        const int l = i - 1;
        const int iz = static_cast<int>(static_cast<std::int64_t>(i) * l / 2);
        const double h = a(iz + i);
        if (h == 0.0) continue;
        for (int j = 1; j <= m; ++j) {
            double s = 0.0;
            for (int k = 1; k <= l; ++k) s += a(iz + k) * z(k, j);
            // double division avoids possible underflow
            s = (s / h) / h;
            for (int k = 1; k <= l; ++k) z(k, j) -= s * a(iz + k);
        }
    }
}

void SYMEIG(int nm, int n, double* a, double* w, int matz, double* z, double* fv1, double* fv2,
            int& ierr) {
    if (n > nm) {
        ierr = 10 * n;
        return;
    }
    ierr = 0;
    if (n < 1) return;
    if (matz == 0) {
        HHTRI1(nm, n, a, w, fv1, fv2);
        QLRAT(n, w, fv2, ierr);
    } else {
        HHTRI2(nm, n, a, w, fv1, z);
        QLVEC(nm, n, w, fv1, z, ierr);
    }
}

void SYMEIGP(int nm, int n, int nv, double* a, double* w, int matz, double* z, double* fv1,
             double* fv2, int& ierr) {
    if (n > nm) {
        ierr = 10 * n;
        return;
    }
    // n(n+1)/2 in 64 bits: it overflows an int from n = 65536 on.
    if (static_cast<std::int64_t>(nv) < static_cast<std::int64_t>(n) * (n + 1) / 2) {
        ierr = 20 * n;
        return;
    }
    ierr = 0;
    if (n < 1) return;
    HHTRIP(n, nv, a, w, fv1, fv2);
    if (matz == 0) {
        QLRAT(n, w, fv2, ierr);
        return;
    }
    const Cols zz{z, nm};
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) zz(j, i) = 0.0;
        zz(i, i) = 1.0;
    }
    QLVEC(nm, n, w, fv1, z, ierr);
    if (ierr != 0) return;
    BAKPCK(nm, n, nv, a, n, z);
}

}  // namespace support
