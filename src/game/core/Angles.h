#pragma once
// Headings are radians, 0 pointing right and pi/2 down. The game's angles are
// made of the single-precision values of pi and its fractions widened to
// double: added up in double precision they reach 2 pi exactly, so a ring of
// 4, 8 or 16 steps closes on itself.
inline constexpr double PI = 3.1415927410125732;
inline constexpr double TWO_PI = 6.2831854820251465;
inline constexpr double HALF_PI = 1.5707963705062866;
inline constexpr double QUARTER_PI = 0.7853981852531433;
inline constexpr double EIGHTH_PI = 0.39269909262657166;
