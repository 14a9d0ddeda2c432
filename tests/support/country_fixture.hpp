// A small country file of the loggers' format for the scoring tests: a few
// countries, exact calls with overrides, and an entry that two countries
// list, one of them of the CQ World Wide list alone.
#pragma once

#include <string>

namespace testing_support {

inline const std::string small_country_file =
    "United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:\n"
    "    AA,K,N,W,=W1AW/KH6(31)[61],\n"
    "    =K9ZQ(4)[7];\n"
    "Canada:                   05:  09:  NA:   44.35:    78.75:     5.0:  VE:\n"
    "    VE,VA,=VER20250101;\n"
    "Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n"
    "    AH6,KH6;\n"
    "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
    "    DA,DL,DB0X[27]{AF}<51.0/-10.0>~-1.0~;\n"
    "Scotland:                 14:  27:  EU:   56.82:     4.18:     0.0:  GM:\n"
    "    GM,MM,=GM3POI;\n"
    "Shetland Islands:         14:  27:  EU:   60.50:     1.50:     0.0:  *GM/s:\n"
    "    =GM3POI;\n"
    "Japan:                    25:  45:  AS:   36.40:  -138.38:    -9.0:  JA:\n"
    "    JA,JH;\n";

} // namespace testing_support
