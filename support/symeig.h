#pragma once
// Eigenvalues and eigenvectors of a real symmetric matrix (EISPACK rs, rsp and their
// routines). Matrices by columns with leading dimension nm; only the lower triangle of
// the input is referenced. Arrays are 1-based in the comments, 0-based in memory.
namespace support {

void SYMEIG(int nm, int n, double* a, double* w, int matz, double* z, double* fv1, double* fv2,
            int& ierr);
void SYMEIGP(int nm, int n, int nv, double* a, double* w, int matz, double* z, double* fv1,
             double* fv2, int& ierr);
void HHTRI1(int nm, int n, double* a, double* d, double* e, double* e2);
void HHTRI2(int nm, int n, const double* a, double* d, double* e, double* z);
void HHTRIP(int n, int nv, double* a, double* d, double* e, double* e2);
void QLVEC(int nm, int n, double* d, double* e, double* z, int& ierr);
void QLRAT(int n, double* d, double* e2, int& ierr);
void BAKPCK(int nm, int n, int nv, const double* a, int m, double* z);
double EPSEST(double x);
double SAFHYP(double a, double b);

}  // namespace support
