// Dense amplitude tables of the MP3 step and the diagram sums as matrix products.
#include <algorithm>
#include <utility>

#include "vastor/mp3.h"

namespace vastor {

namespace {

using Vec = std::vector<double>;

void drop(Vec& v) { Vec().swap(v); }

// Every index an orbital of the build limits: only then may the plain loop run.
bool in_limits(const std::int32_t* idx) {
    for (int m = 0; m < 4; ++m)
        if (idx[m] < 1 || idx[m] > NBASM) return false;
    return true;
}

// Pairs a <= b of v virtual orbitals numbered row by row: (0,0), (0,1), ..., (1,1), ...
inline size_t pair_index(size_t a, size_t b, size_t v) { return a * v - a * (a - 1) / 2 + (b - a); }
// Start of row R in the packed upper triangle of an np x np symmetric table.
inline size_t row_start(size_t R, size_t np) { return R * np - R * (R - 1) / 2; }

}  // namespace

// X(ia,kc) = t(ik,ca) and Y(ia,kc) = t(ik,ac) from the list entries that GETINT finds.
void Mp3Dense::build() {
    o_ = std::max(RUN.NOCC, 0);
    v_ = std::max(RUN.NBAS - RUN.NOCC, 0);
    n_ = o_ * v_;
    const size_t n = n_;
    Vec& K = Y_;
    K.assign(n * n, 0.0);
    for (int m = 0; m < OVL.NOVLST; ++m) {
        const std::int32_t* x = OVL.OVIDX[m];
        const int p = x[0], q = x[1], r = x[2], s = x[3];
        if (!occ(p) || !vir(q) || !occ(r) || !vir(s)) continue;
        if (p > r || (p == r && q > s)) continue;  // a key GETINT never asks for
        const size_t pq = (p - 1) + size_t(o_) * (q - o_ - 1);
        const size_t rs = (r - 1) + size_t(o_) * (s - o_ - 1);
        K[pq + n * rs] = OVL.OVVAL[m];
        K[rs + n * pq] = OVL.OVVAL[m];
    }
    const double* e = RUN.ORBEN;
    X_.assign(n * n, 0.0);
    for (int c = 0; c < v_; ++c)
        for (int k = 0; k < o_; ++k)
            for (int a = 0; a < v_; ++a)
                for (int i = 0; i < o_; ++i) {
                    const double D = e[i + 1] + e[k + 1] - e[o_ + 1 + a] - e[o_ + 1 + c];
                    const size_t ia = i + size_t(o_) * a, kc = k + size_t(o_) * c;
                    const size_t ic = i + size_t(o_) * c, ka = k + size_t(o_) * a;
                    X_[ia + n * kc] = K[ic + n * ka] / D;
                }
    for (int c = 0; c < v_; ++c)
        for (int k = 0; k < o_; ++k)
            for (int a = 0; a < v_; ++a)
                for (int i = 0; i < o_; ++i) {
                    const double D = e[i + 1] + e[k + 1] - e[o_ + 1 + a] - e[o_ + 1 + c];
                    Y_[i + size_t(o_) * a + n * (k + size_t(o_) * c)] /= D;
                }
}

// Diagrams 9-12: with U = 2Y - X, U(ia,kc) = u(ik,ac), each list entry (pq|rs) meets
// sum_kc U(pq,kc) U(rs,kc), an element of U U^T.
double Mp3Dense::sum_912() {
    const size_t n = n_;
    W_.resize(n * n);
    for (size_t m = 0; m < n * n; ++m) W_[m] = 2.0 * Y_[m] - X_[m];
    W2_.assign(n * n, 0.0);
    mp3_syrk(n_, n_, W_.data(), n_, W2_.data(), n_);
    drop(W_);
    double sum = 0.0, plain = 0.0;
    for (int m = 0; m < OVL.NOVLST; ++m) {
        const std::int32_t* x = OVL.OVIDX[m];
        const int p = x[0], q = x[1], r = x[2], s = x[3];
        if (occ(p) && vir(q) && occ(r) && vir(s)) {
            double v = OVL.OVVAL[m];
            if (r == p && s == q) v *= 0.5;
            size_t pq = (p - 1) + size_t(o_) * (q - o_ - 1);
            size_t rs = (r - 1) + size_t(o_) * (s - o_ - 1);
            if (pq < rs) std::swap(pq, rs);
            sum += v * W2_[pq + n * rs];
        } else if (in_limits(x)) {
            plain += plain_912(m + 1);
        }
    }
    drop(W2_);
    return sum + plain;
}

// Diagrams 1 and 2: for a (vv|vv) entry of value v the plain loop gives
// 2 v [G_ab(c,d) + G_ab(d,c)] with G_ab(c,d) = sum_ij t(ij,ac) u(ij,bd); the bracket is the
// same for all eight index orders of the integral, so the entries are summed per class.
void Mp3Dense::vvvv_begin() {
    const size_t o2 = size_t(o_) * o_, v = v_, n = n_;
    T_.assign(v * v * o2, 0.0);
    U_.assign(v * v * o2, 0.0);
    for (size_t a = 0; a < v; ++a)
        for (size_t c = 0; c < v; ++c)
            for (size_t j = 0; j < size_t(o_); ++j)
                for (size_t i = 0; i < size_t(o_); ++i) {
                    const size_t src = (i + o_ * a) + n * (j + o_ * c);
                    const size_t dst = (a * v + c) * o2 + i + o_ * j;
                    T_[dst] = Y_[src];
                    U_[dst] = 2.0 * Y_[src] - X_[src];
                }
    drop(X_);
    drop(Y_);
    const size_t np = v * (v + 1) / 2;
    P_.assign(np * (np + 1) / 2, 0.0);
    extra_ = 0.0;
}

void Mp3Dense::vvvv_add(const Mp3Entry& e) {
    const std::int32_t* x = e.IDX;
    if (vir(x[0]) && vir(x[1]) && vir(x[2]) && vir(x[3])) {
        const size_t v = v_, np = v * (v + 1) / 2;
        size_t a = x[0] - o_ - 1, b = x[1] - o_ - 1, c = x[2] - o_ - 1, d = x[3] - o_ - 1;
        if (a > b) std::swap(a, b);
        if (c > d) std::swap(c, d);
        size_t R = pair_index(a, b, v), S = pair_index(c, d, v);
        if (R > S) std::swap(R, S);
        P_[row_start(R, np) + (S - R)] += e.VAL;
    } else if (in_limits(x)) {
        extra_ += e.VAL * plain_12(x[0], x[1], x[2], x[3]);
    }
}

double Mp3Dense::vvvv_end() {
    const int o2 = o_ * o_;
    const size_t v = v_, np = v * (v + 1) / 2;
    W_.resize(v * v);
    double sum = 0.0;
    for (size_t a = 0; a < v; ++a) {
        const int na = static_cast<int>(v - a);
        for (size_t b = a; b < v; ++b) {
            const size_t R = pair_index(a, b, v);
            const double* row = &P_[row_start(R, np)];
            // G(c,d) for c, d >= a: every pair (c,d) >= (a,b) lies there.
            // pointers, not element references: without occupied orbitals T and U are empty
            mp3_gemm(true, false, na, na, o2, T_.data() + (a * v + a) * o2, o2, U_.data() + (b * v + a) * o2, o2,
                     W_.data(), na);
            auto G = [&](size_t c, size_t d) { return W_[(c - a) + size_t(na) * (d - a)]; };
            double part = 0.0;
            size_t off = 0;
            for (size_t d = b; d < v; ++d) part += row[off++] * (G(a, d) + G(d, a));
            for (size_t c = a + 1; c < v; ++c)
                for (size_t d = c; d < v; ++d) part += row[off++] * (G(c, d) + G(d, c));
            sum += part;
        }
    }
    drop(P_);
    drop(W_);
    return 2.0 * sum + extra_;
}

// Diagrams 3 and 4: an (oo|oo) entry (ij|kl) gives 2 v [Gamma(ik,jl) + Gamma(il,jk)] with
// Gamma(xy,zw) = sum_ab t(xy,ab) u(zw,ab).
void Mp3Dense::oooo_begin() {
    const int o2 = o_ * o_, v2 = v_ * v_;
    W_.assign(size_t(o2) * o2, 0.0);
    mp3_gemm(false, true, o2, o2, v2, T_.data(), o2, U_.data(), o2, W_.data(), o2);
    drop(T_);
    drop(U_);
}

double Mp3Dense::oooo_term(const Mp3Entry& e) const {
    const std::int32_t* x = e.IDX;
    if (occ(x[0]) && occ(x[1]) && occ(x[2]) && occ(x[3])) {
        const size_t o = o_, o2 = o * o;
        const size_t i = x[0] - 1, j = x[1] - 1, k = x[2] - 1, l = x[3] - 1;
        return e.VAL * 2.0 * (W_[(i + o * k) + o2 * (j + o * l)] + W_[(i + o * l) + o2 * (j + o * k)]);
    }
    return in_limits(x) ? e.VAL * plain_34(x[0], x[1], x[2], x[3]) : 0.0;
}

// Diagrams 5 to 8: an (oo|vv) entry (ij|ab) gives v [F(ia,jb) + F(ib,ja)] with
// F56 = 4 X X^T - X Y^T - Y X^T and F78 = 4 Y Y^T - X Y^T - Y X^T, both symmetric. The
// cross term is (X+Y)(X+Y)^T - X X^T - Y Y^T: three symmetric products instead of two
// and a general one.
void Mp3Dense::oovv_begin() {
    drop(W_);
    build();
    const size_t n = n_;
    W_.assign(n * n, 0.0);
    mp3_syrk(n_, n_, X_.data(), n_, W_.data(), n_);
    W2_.assign(n * n, 0.0);
    mp3_syrk(n_, n_, Y_.data(), n_, W2_.data(), n_);
    for (size_t m = 0; m < n * n; ++m) X_[m] += Y_[m];
    drop(Y_);
    Vec C(n * n, 0.0);
    mp3_syrk(n_, n_, X_.data(), n_, C.data(), n_);
    drop(X_);
    for (size_t q = 0; q < n; ++q)
        for (size_t p = q; p < n; ++p) {
            const size_t pq = p + n * q;
            const double xx = W_[pq], yy = W2_[pq], cross = C[pq] - xx - yy;
            W_[pq] = 4.0 * xx - cross;
            W2_[pq] = 4.0 * yy - cross;
        }
}

void Mp3Dense::oovv_term(const Mp3Entry& e, double& s56, double& s78) const {
    const std::int32_t* x = e.IDX;
    if (occ(x[0]) && occ(x[1]) && vir(x[2]) && vir(x[3])) {
        const size_t o = o_, n = n_;
        const size_t i = x[0] - 1, j = x[1] - 1, a = x[2] - o_ - 1, b = x[3] - o_ - 1;
        auto F = [&](const Vec& f, size_t p, size_t q) {
            return p >= q ? f[p + n * q] : f[q + n * p];
        };
        const size_t ia = i + o * a, jb = j + o * b, ib = i + o * b, ja = j + o * a;
        s56 += e.VAL * (F(W_, ia, jb) + F(W_, ib, ja));
        s78 += e.VAL * (F(W2_, ia, jb) + F(W2_, ib, ja));
    } else if (in_limits(x)) {
        double p56, p78;
        plain_58(x[0], x[1], x[2], x[3], p56, p78);
        s56 += e.VAL * p56;
        s78 += e.VAL * p78;
    }
}

// With N = (o v)^2: four tables of N while the rings and the amplitudes are formed; two
// with the (vv|vv) classes and one G; two with Gamma.
std::size_t Mp3Dense::bytes_needed(int nocc, int nvir) {
    const size_t o = std::max(nocc, 0), v = std::max(nvir, 0), N = o * v * o * v;
    const size_t np = v * (v + 1) / 2;
    return sizeof(double) * std::max({4 * N, 2 * N + np * (np + 1) / 2 + v * v, 2 * N + o * o * o * o});
}

void Mp3Dense::release() {
    for (Vec* v : {&X_, &Y_, &T_, &U_, &P_, &W_, &W2_}) drop(*v);
}

}  // namespace vastor
