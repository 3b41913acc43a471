// ModuleInternal and ModuleExternal: bases of modules that compute their answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reasoning/ModuleGeneric.h"

namespace Morvel {

class VariableSpace;

/// Shared state of computed modules: a borrowed variable space, owned relations and a name.
class ModuleComputed : public ModuleGeneric {
  public:
    explicit ModuleComputed(VariableSpace* variable_space);
    ~ModuleComputed() override;

    /// The first relation of that name; throws when there is none.
    Relation* get_relation(const std::string& name) override;
    std::string get_name() const override { return name_; }
    std::string print() override;
    std::vector<Relation*>* get_relations() override { return &relations_; }

  protected:
    /// Appends a relation whose parameters are the type keywords of the signature, in order
    /// ("LITERAL", "STRING", "INTEGER", "REAL", "DATE", "DATE_TIME", "LOGIC"); other words are
    /// skipped. Returns the relation's arity.
    std::size_t add_signature_relation(const std::string& name, const std::string& signature);

    VariableSpace* variable_space_;     // borrowed
    std::vector<Relation*> relations_;  // owned relations
    std::string name_;
};

/// A module whose answers are computed inside the interpreter.
class ModuleInternal : public ModuleComputed {
  public:
    using ModuleComputed::ModuleComputed;
    int get_module_type() const override { return MODULE_INTERNAL_T; }
    virtual void generate_facts() {}
};

/// A module whose answers are computed by programs outside the interpreter.
class ModuleExternal : public ModuleComputed {
  public:
    using ModuleComputed::ModuleComputed;
    int get_module_type() const override { return MODULE_EXTERNAL_T; }
};

}  // namespace Morvel
