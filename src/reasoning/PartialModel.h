// PartialModel: the tuples of one literal's relation that a self-contained module's model holds
// at the literal's constants, computed by the rule engine from the rules specialised to the
// tuples those depend on, instead of computing the whole model.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/ValueIds.h"
#include "reasoning/RuleEngine.h"
#include "reasoning/Valuation.h"

namespace Morvel {

class Fact;
class ModelStore;

class PartialModel {
  public:
    /// For a module of shape ModuleShape::SELF_CONTAINED (or POSITIVE) whose model is not
    /// computed; the computation uses its model database, which the caller empties afterwards.
    explicit PartialModel(ModelStore& module);

    /// A table of the literal's relation holding every tuple of the model that matches the
    /// literal's constants, with its value there (and possibly other rows, which do not match);
    /// undecided tuples are absent. Nothing when the literal has no constant to restrict the
    /// computation to, or when the computation cannot vouch for its result: then only the whole
    /// model answers.
    std::optional<Valuation> derive(const Fact& literal);

  private:
    using Places = std::vector<std::pair<std::size_t, ValueId>>;

    // The selection the relation's tuples at the bound places depend on (see PartialModel.cpp).
    Selection select(const std::string& relation, Places bound) const;
    // The constants a rule's head variables take at the selected places; false when a variable
    // would take two, so that the rule derives nothing selected.
    static bool fix_head(const Fact& head, const Places& places,
                         std::vector<std::pair<std::string, ValueId>>& fixed);

    ModelStore& module_;
};

}  // namespace Morvel
