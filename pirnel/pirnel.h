#pragma once
// Routines of the integral program. Blocks over shell components are stored by
// columns: a pair block is 21 x 21 doubles, element (i, j) at [(j-1)*21 + (i-1)];
// a spherical pair block is 11 x 11 doubles likewise.
#include "pirnel/model.h"

namespace pirnel {

// driver and options
void PIRNEL();
void RDINP();

// tables, normalisation, solid harmonics
void PREPA();
void FFCAL();
void FILSPH();
void NORM_PRIM(double ALPHA, int L, double& FAC);
void normalise_primitives();  // folds NORM_PRIM into COEF for every shell
void SPHHAM(const double* CART, double* SPH);

// Boys function: F[n] = F_n(T), n = 0..M
void BUXTAB(int MMAX, double DT, double TMAX);
void GAMF(double* F, double T, int M);

// Hermite Coulomb integrals and the transfer to a pair of cartesian shells
void RMCMUR(double* R, const double* FNU, const double* PC, int N);
void PHIREC(double* OUT, const double* R, const double* AB, double ALPHA, double BETA,
            double FAC, int LA, int LB);

// one-electron integrals and matrix files
void MONINT();

// shell-quartet integrals of the current quartet
void SSSS(double& X);
void SSCD(double* V);
void ABSS(double* V);
void CALBI(double* V);

// two-electron driver
void TWOINT();
bool LOCANC(int I, int J, int K, int L);
double FACTOR(int I, int J, int K, int L);

}  // namespace pirnel
