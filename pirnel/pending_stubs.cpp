// Placeholders for the Boys-function and Coulomb kernels until their own files land.
#include "pirnel/pirnel.h"

namespace pirnel {

void BUXTAB(int, double, double) {}
void GAMF(double*, double, int) {}
void RMCMUR(double*, const double*, const double*, int) {}
void PHIREC(double*, const double*, const double*, double, double, double, int, int) {}
void SSSS(double& X) { X = 0.0; }
void SSCD(double*) {}
void ABSS(double*) {}
void CALBI(double*) {}

}  // namespace pirnel
