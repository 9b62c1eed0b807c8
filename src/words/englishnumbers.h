#pragma once
// The English number words both English scales (international and Indian)
// are written with.

namespace words::english {

inline const char *const unitWords[] = {"Zero", "One", "Two", "Three", "Four",
                                        "Five", "Six", "Seven", "Eight", "Nine"};
inline const char *const teenWords[] = {"Ten", "Eleven", "Twelve", "Thirteen", "Fourteen",
                                        "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// Twenty and up; the first two are never used.
inline const char *const tensWords[] = {"", "", "Twenty", "Thirty", "Forty",
                                        "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

} // namespace words::english
