// Database: what a module knows, as one truth-value table per relation name.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace Morvel {

class Valuation;

/// Relation name to its table. Copies share their tables; relations iterate in name order.
using Database = std::map<std::string, std::shared_ptr<Valuation>>;

}  // namespace Morvel
