// ModelStore: the operations every store shares.
#include "reasoning/ModelStore.h"

#include "base/Exception.h"
#include "reasoning/Database.h"
#include "reasoning/Valuation.h"

namespace Morvel {

Valuation& ModelStore::model_table(const std::string& relation) {
    Valuation* table = model().find(relation);
    if (table == nullptr) throw new Exception("Relation " + relation + " not found in database.\n");
    return *table;
}

}  // namespace Morvel
