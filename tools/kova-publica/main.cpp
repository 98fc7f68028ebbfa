/*
 * Sets a UTF-8 locale, then returns what ExecutaPublica makes of the arguments after argv[0].
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "publica.h"

int main(int argc, char** argv) {
  kova::platform::GaranteLocaleUtf8();
  return kova::publica::ExecutaPublica(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
