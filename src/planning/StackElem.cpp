// StackElem: construction and printed form; copies and snapshots of what a planner changes.
#include "planning/StackElem.h"

#include "model/Expression.h"
#include "reasoning/FactDatabase.h"
#include "reasoning/ModuleGeneric.h"

namespace Morvel {

// Builds stack elements for flow markers and expressions, prints them, and takes and puts back
// snapshots of a world. WorldSnapshot copies the add and remove databases when taken and keeps the
// model as a plain copy, whose tables stay shared with the world. Its restore copies the stored
// databases again rather than handing them over, so one snapshot can be restored many times.
StackElem::StackElem(TagType tag, std::string name, int level)
    : tag(tag), level(level), name(std::move(name)) {}

StackElem::StackElem(TagType tag, const Expression* expression, std::shared_ptr<Bindings> bindings,
                     std::string name, int level)
    : expression(expression),
      tag(tag),
      level(level),
      name(std::move(name)),
      bindings(std::move(bindings)) {}

StackElem::StackElem(TagType tag, StackElem* partner, std::string name, int level)
    : tag(tag), partner(partner), level(level), name(std::move(name)) {}

std::string StackElem::print() const {
    switch (tag) {
        case TagType::START_PARALLEL:
            return "START_PARALLEL";
        case TagType::RESET_ENV_PARALLEL:
            return "RESET_ENV_PARALLEL";
        case TagType::END_PARALLEL:
            return "END_PARALLEL";
        case TagType::EXPRESSION:
            break;
    }
    // Only EXPRESSION reaches here; each flow tag returns its name above.
    return print_expression(expression);
}

Database copy_database(const Database& database) {
    return std::move(make_snapshot(&database)->database);
}

WorldSnapshot::WorldSnapshot(ModuleGeneric* world)
    : world_(world),
      add_(copy_database(*world->get_add_database())),
      remove_(copy_database(*world->get_remove_database())),
      has_model_(world->get_wsm_database() != nullptr) {
    if (has_model_) model_ = *world->get_wsm_database();
}

void WorldSnapshot::restore() const {
    *world_->get_add_database() = copy_database(add_);
    *world_->get_remove_database() = copy_database(remove_);
    // has_model_ records whether the world had a model database when taken, so the model is
    // written back only then.
    if (has_model_) *world_->get_wsm_database() = model_;
}

}  // namespace Morvel
