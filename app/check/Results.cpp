#include "app/check/Rules.h"
namespace kvzcheck {
std::vector<Rule> ResultRules(const std::vector<std::string>&) { return {}; }
}
