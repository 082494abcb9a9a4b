#pragma once
// Input checks of account fields; each pattern must match the whole text. The toolbox (Tools)
// offers them to screens; the login facade uses them below the kit. Also the checks of ids that
// come from outside.
#include <string_view>

namespace mall {

struct TextChecks {
  // A mainland mobile number of one of the carriers' number ranges.
  static bool validateMobile(std::string_view mobile);
  // A mobile number of the three operators' own prefixes (11 digits), the narrower part of
  // validateMobile's ranges.
  static bool isOperatorMobile(std::string_view mobile);
  static bool validateMail(std::string_view mail);
  // One or more letters, digits or "_".
  static bool validatePassWord(std::string_view password);
  // Letters, digits and "-" only; the empty text too.
  static bool isDigitalAll(std::string_view text);
  // An id as the store issues them: 1 to 18 ASCII digits, nothing else. Ids that come from
  // outside (links, replies) are checked with it before they go into an address.
  static bool isIdDigits(std::string_view text);
  // Whether a reply is about another product or order than the one asked for: the id it names
  // is present and differs. A reply that names none is taken as the one asked for.
  static bool namesAnother(std::string_view asked, std::string_view named);
};

}  // namespace mall
