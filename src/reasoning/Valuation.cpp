// Truth-value tables: the row store, its hash table and indexes, the unknown product, and the
// operations on tuples of values.
#include "reasoning/Valuation.h"

#include <algorithm>
#include <new>
#include <utility>

#include "base/Exception.h"
#include "base/MemoryBound.h"

namespace Morvel {

namespace {

// The size of the first slot table and of each index's first heads table. Both only double from
// here, so their sizes stay powers of two, which the probing's "& (size - 1)" relies on.
constexpr std::size_t FIRST_CAPACITY = 8;

// Folds one id into the running hash; because each step shifts the previous hash, the same ids in
// another order hash differently.
inline std::size_t mix(std::size_t hash, ValueId id) {
    hash ^= id + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// Spreads the high bits into the low ones, which matter because slots are chosen by masking the
// low bits.
inline std::size_t finish(std::size_t hash) {
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

}  // namespace

// A copy starts without a change log (no one has read its changes) and without indexes (they
// are built again when a lookup needs them).
Valuation::Valuation(const Valuation& other)
    : arity_(other.arity_),
      arity_set_(other.arity_set_),
      ids_(other.ids_),
      values_(other.values_),
      slots_(other.slots_),
      alive_(other.alive_),
      product_(other.product_ ? std::make_unique<Product>(*other.product_) : nullptr) {
    // The per-value counts describe the copied values, so they are copied unchanged.
    std::copy(std::begin(other.counts_), std::end(other.counts_), std::begin(counts_));
}

// The copy is built before anything is assigned, so a copy that throws leaves this table as it
// was.
Valuation& Valuation::operator=(const Valuation& other) {
    if (this != &other) {
        Valuation copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Valuation::~Valuation() = default;

// add_element and set_unknown_product fix the arity only while arity_set_ is false.
void Valuation::set_arity(std::size_t arity) {
    arity_ = arity;
    arity_set_ = true;
}

// Seeded with the arity and folding every column, so a full tuple is the key of the row table.
std::size_t Valuation::hash_ids(const ValueId* ids) const {
    std::size_t hash = arity_;
    for (std::size_t i = 0; i < arity_; ++i) hash = mix(hash, ids[i]);
    return finish(hash);
}

// Seeded with the mask, so equal ids under different masks land in different places; mask 0b101
// hashes columns 0 and 2 only.
std::size_t Valuation::hash_at(const ValueId* ids, std::uint32_t mask, std::size_t arity) {
    std::size_t hash = mask;
    // A mask names the first columns only; later columns are never part of a key.
    for (std::size_t i = 0; i < std::min(arity, MAX_KEY_COLUMNS); ++i) {
        if (mask & (1u << i)) hash = mix(hash, ids[i]);
    }
    return finish(hash);
}

bool Valuation::same_at(const ValueId* a, const ValueId* b, std::uint32_t mask, std::size_t arity) {
    for (std::size_t i = 0; i < std::min(arity, MAX_KEY_COLUMNS); ++i) {
        if ((mask & (1u << i)) && a[i] != b[i]) return false;
    }
    return true;
}

// Linear probing that stops at the first empty slot. Rows never leave the slots (removal marks
// them DEAD), so no probe chain is ever broken; a dead row is still found and callers check
// row_alive. An empty slot table means no rows.
Valuation::RowIndex Valuation::find_row(const ValueId* ids) const {
    if (slots_.empty()) return NO_ROW;
    const std::size_t capacity_mask = slots_.size() - 1;
    for (std::size_t slot = hash_ids(ids) & capacity_mask;; slot = (slot + 1) & capacity_mask) {
        const RowIndex row = slots_[slot];
        if (row == NO_ROW) return NO_ROW;
        const ValueId* stored = row_ids(row);
        std::size_t i = 0;
        while (i < arity_ && stored[i] == ids[i]) ++i;
        if (i == arity_) return row;
    }
}

// Doubles the slot table and places every row again, dead ones included, so dead rows stay
// findable and can be revived.
void Valuation::grow() {
    const std::size_t capacity = slots_.empty() ? FIRST_CAPACITY : slots_.size() * 2;
    // At half that capacity the table holds its rows' ids and values and the slots; a table that
    // would pass the bound stops the command here, before it takes the memory.
    check_memory_bound(capacity * sizeof(RowIndex) +
                       capacity / 2 * (arity_ * sizeof(ValueId) + sizeof(values_[0])));
    // Every slot is emptied before the rows are placed again, because their positions change with
    // the new mask.
    slots_.assign(capacity, NO_ROW);
    const std::size_t capacity_mask = capacity - 1;
    for (RowIndex row = 0; row < row_count(); ++row) {
        std::size_t slot = hash_ids(row_ids(row)) & capacity_mask;
        while (slots_[slot] != NO_ROW) slot = (slot + 1) & capacity_mask;
        slots_[slot] = row;
    }
}

// Returns the index for a mask, building it over every row on its first use. In an index, heads
// holds the newest row of each distinct key, and next links each row to the previous row with the
// same key, so a key's rows are walked newest first. Dead rows stay in the chains.
Valuation::Index& Valuation::index_for(std::uint32_t mask) const {
    for (auto& index : indexes_) {
        if (index->mask == mask) return *index;
    }
    auto index = std::make_unique<Index>();
    index->mask = mask;
    index->heads.assign(FIRST_CAPACITY, NO_ROW);
    index->next.assign(values_.size(), NO_ROW);
    for (RowIndex row = 0; row < row_count(); ++row) index_row(*index, row);
    indexes_.push_back(std::move(index));
    return *indexes_.back();
}

void Valuation::index_row(Index& index, RowIndex row) const {
    // The heads table holds one place per key, so it follows the number of keys, not of rows.
    if (2 * (index.keys + 1) > index.heads.size()) {
        std::vector<RowIndex> heads(2 * index.heads.size(), NO_ROW);
        const std::size_t mask = heads.size() - 1;
        for (const RowIndex head : index.heads) {
            if (head == NO_ROW) continue;
            std::size_t at = hash_at(row_ids(head), index.mask, arity_) & mask;
            while (heads[at] != NO_ROW) at = (at + 1) & mask;
            heads[at] = head;
        }
        index.heads.swap(heads);
    }
    const ValueId* ids = row_ids(row);
    const std::size_t mask = index.heads.size() - 1;
    // An empty place means a new key, which is counted; a place holding the same key puts this row
    // at the front of its chain.
    for (std::size_t at = hash_at(ids, index.mask, arity_) & mask;; at = (at + 1) & mask) {
        RowIndex& head = index.heads[at];
        if (head == NO_ROW) {
            head = row;
            ++index.keys;
            return;
        }
        if (same_at(row_ids(head), ids, index.mask, arity_)) {
            index.next[row] = head;
            head = row;
            return;
        }
    }
}

// An estimate of rows per key: 0 when nothing is alive, every alive row when no column is fixed,
// and 1 when the mask covers every column. Otherwise it is the ceiling of all stored rows over the
// number of keys, dead rows included; 10 rows over 3 keys give (10 + 2) / 3 = 4.
std::size_t Valuation::rows_per_key(std::uint32_t mask) const {
    if (alive_ == 0) return 0;
    if (mask == 0) return alive_;
    if (covers_every_column(mask)) return 1;
    const Index& index = index_for(mask);
    return (values_.size() + index.keys - 1) / std::max<std::size_t>(index.keys, 1);
}

// Appends a new row; the caller must already know that the tuple is not stored. The slots are kept
// at most half full: 8 slots hold 4 rows, and the 5th (2 * 5 = 10 > 8) first grows them to 16.
Valuation::RowIndex Valuation::insert_row(const ValueId* ids, logic_type value) {
    if (2 * (values_.size() + 1) > slots_.size()) grow();
    const auto row = static_cast<RowIndex>(values_.size());
    ids_.insert(ids_.end(), ids, ids + arity_);
    // An out-of-range code (only a corrupted value could carry one) is stored as no value.
    const int raw = static_cast<int>(value);
    const int code = raw >= 0 && raw < DEAD ? raw : 0;
    values_.push_back(static_cast<std::uint8_t>(code));
    ++alive_;
    ++counts_[bucket(code)];
    const std::size_t capacity_mask = slots_.size() - 1;
    std::size_t slot = hash_ids(ids) & capacity_mask;
    while (slots_[slot] != NO_ROW) slot = (slot + 1) & capacity_mask;
    slots_[slot] = row;
    // Each existing index takes the new row, with next grown first to keep one entry per row.
    for (auto& index : indexes_) {
        try {
            index->next.push_back(NO_ROW);
            index_row(*index, row);
        } catch (const std::bad_alloc&) {
            // The row is stored; the index is dropped and built whole at its next lookup.
            index.reset();
        }
    }
    // Removes the indexes dropped above after a failed allocation.
    std::erase(indexes_, nullptr);
    note(row);
    return row;
}

// Keeps counts_ and alive_ in step with the stored code: DEAD is counted in neither, so TRUE to
// DEAD lowers both the TRUE bucket and alive_. Codes outside 0 to DEAD are stored as 0.
void Valuation::set_value(RowIndex row, int value) {
    if (value < 0 || value > DEAD) value = 0;
    const int old = values_[row];
    if (old == value) return;
    if (old != DEAD) {
        --counts_[bucket(old)];
        --alive_;
    }
    if (value != DEAD) {
        ++counts_[bucket(value)];
        ++alive_;
    }
    values_[row] = static_cast<std::uint8_t>(value);
    note(row);
}

// Whether the table gained knowledge. A new tuple gains, except an unknown one the product already
// implied. A removed row that is revived always gains. A stored row is joined with
// Logic::OR_RESULT and gains only if Logic::is_more_knowledge says so. row_out, when given,
// receives the row in every case.
bool Valuation::add_ids(const ValueId* ids, logic_type value, RowIndex* row_out) {
    RowIndex row = find_row(ids);
    if (row == NO_ROW) {
        // A tuple of the unknown product is stored already, as unknown.
        const bool was_unknown = product_ != nullptr && in_product(ids);
        row = insert_row(ids, value);
        if (row_out != nullptr) *row_out = row;
        return !was_unknown || value != UNKNOWN;
    }
    if (row_out != nullptr) *row_out = row;
    if (values_[row] == DEAD) {
        // A removed row comes back as a new one would.
        set_value(row, value);
        return true;
    }
    const auto old = static_cast<logic_type>(values_[row]);
    const logic_type joined = Logic::OR_RESULT(old, value);
    set_value(row, joined);
    return Logic::is_more_knowledge(joined, old);
}

// The row stays in the slots and indexes, marked DEAD, so add_ids can revive it in place; an
// already dead row gives false.
bool Valuation::remove_row(RowIndex row) {
    if (values_[row] == DEAD) return false;
    set_value(row, DEAD);
    return true;
}

// False when the tuple's length differs from a fixed arity, or when a value has no id. Without
// intern, no new id is made, so a value never seen cannot be in any table.
bool Valuation::ids_of(std::span<Value* const> tuple, std::vector<ValueId>& ids,
                       bool intern) const {
    if (arity_set_ && tuple.size() != arity_) return false;
    ids.clear();
    ValueIds& table = ValueIds::instance();
    for (const Value* value : tuple) {
        const ValueId id = intern ? table.intern(value) : table.find(value);
        if (id == NO_VALUE_ID) return false;
        ids.push_back(id);
    }
    return true;
}

// The first tuple fixes the arity of a table that has none; any failure to map the tuple is thrown
// as an Exception pointer.
bool Valuation::add_element(std::span<Value* const> tuple, logic_type value) {
    if (!arity_set_) set_arity(tuple.size());
    std::vector<ValueId> ids;
    if (!ids_of(tuple, ids, true)) {
        throw new Exception("A tuple of " + std::to_string(tuple.size()) +
                            " values met a table of " + std::to_string(arity_) + " columns.\n");
    }
    return add_ids(ids.data(), value);
}

// Unknown for a value without an id, a missing row, or a dead row, so an undecided product tuple
// also reads as unknown.
logic_type Valuation::get_logic_value(const Tuple& tuple) const {
    std::vector<ValueId> ids;
    if (!ids_of(tuple, ids, false)) return UNKNOWN;
    const RowIndex row = find_row(ids.data());
    return row == NO_ROW || values_[row] == DEAD ? UNKNOWN : static_cast<logic_type>(values_[row]);
}

// Present when an alive row holds the tuple, or when no row holds it and it lies in the product; a
// dead row hides the product.
bool Valuation::has_row(const Tuple& tuple) const {
    std::vector<ValueId> ids;
    if (!ids_of(tuple, ids, false)) return false;
    const RowIndex row = find_row(ids.data());
    if (row != NO_ROW) return values_[row] != DEAD;
    return product_ != nullptr && in_product(ids.data());
}

// An undecided product tuple is stored as UNKNOWN and then marked dead, and has_row and size then
// count it as gone.
bool Valuation::remove_element(const Tuple& tuple) {
    std::vector<ValueId> ids;
    if (!ids_of(tuple, ids, false)) return false;
    RowIndex row = find_row(ids.data());
    if (row == NO_ROW) {
        // An undecided tuple of the product is erased by storing it as removed.
        if (product_ == nullptr || !in_product(ids.data())) return false;
        row = insert_row(ids.data(), UNKNOWN);
    }
    return remove_row(row);
}

// Adds one column: each row is copied once for each given value, keeping its truth value, so 2
// rows and 3 values give 6. The product is stored first so that undecided tuples expand too, and
// the find_row check skips a value repeated in the list. The logging flag carries over, while the
// indexes are built again when needed.
void Valuation::expand_by(const std::vector<Value*>& values) {
    materialize();
    std::vector<ValueId> extra;
    for (const Value* value : values) extra.push_back(ValueIds::instance().intern(value));
    Valuation expanded;
    expanded.set_arity(arity_ + 1);
    std::vector<ValueId> longer(arity_ + 1);
    for_each([&](const ValueId* ids, logic_type value) {
        std::copy(ids, ids + arity_, longer.begin());
        for (ValueId x : extra) {
            longer[arity_] = x;
            if (expanded.find_row(longer.data()) == NO_ROW) expanded.add_ids(longer.data(), value);
        }
    });
    expanded.logging_ = logging_;
    *this = std::move(expanded);
}

// Each tuple that is inconsistent in the other table is marked removed here, whatever its value
// here; a table of another arity changes nothing.
void Valuation::remove_inconsistent(const Valuation& other) {
    if (other.arity_ != arity_ || other.count(INCONSISTENT) == 0) return;
    for (RowIndex row = 0; row < other.row_count(); ++row) {
        if (other.values_[row] != INCONSISTENT) continue;
        const RowIndex mine = find_row(other.row_ids(row));
        if (mine != NO_ROW) remove_row(mine);
    }
}

// A new table of the same arity holding only the rows with this value, without indexes, a log or a
// product.
Valuation Valuation::rows_with(logic_type value) const {
    Valuation kept;
    kept.arity_ = arity_;
    kept.arity_set_ = arity_set_;
    if (count(value) == 0) return kept;
    for (RowIndex row = 0; row < row_count(); ++row) {
        if (values_[row] == value) kept.insert_row(row_ids(row), value);
    }
    return kept;
}

// An empty table also answers true, as both counts are 0.
bool Valuation::is_all_unknown() const {
    return counts_[UNKNOWN] == alive_;
}

// The value of the least alive row in the column-by-column order of ValueIds::compare; UNKNOWN
// when no row is alive. With a product, visit_ordered is asked instead, so undecided tuples take
// part.
logic_type Valuation::get_first_logic_value() const {
    if (product_ != nullptr) {
        logic_type first = UNKNOWN;
        visit_ordered([&first](const ValueId*, logic_type value) {
            first = value;
            return true;
        });
        return first;
    }
    // The least row in content order, found in one pass instead of a sort.
    const ValueIds& table = ValueIds::instance();
    auto less = [&](const ValueId* a, const ValueId* b) {
        for (std::size_t i = 0; i < arity_; ++i) {
            // Equal ids need no call to compare.
            if (a[i] == b[i]) continue;
            const int order = table.compare(a[i], b[i]);
            if (order != 0) return order < 0;
        }
        return false;
    };
    const ValueId* first = nullptr;
    logic_type value = UNKNOWN;
    for (RowIndex row = 0; row < row_count(); ++row) {
        if (values_[row] == DEAD) continue;
        if (first == nullptr || less(row_ids(row), first)) {
            first = row_ids(row);
            value = static_cast<logic_type>(values_[row]);
        }
    }
    return value;
}

// Alive rows plus the product tuples no row holds. Rows inside the product are counted alive or
// dead, so a removed product tuple drops out: axes of 2 and 3 ids (6 tuples) and 10 alive rows, 2
// of them inside the product, give 10 + 6 - 2 = 14.
std::size_t Valuation::size() const {
    if (product_ == nullptr) return alive_;
    std::size_t product = 1;
    for (const auto& axis : product_->axes) product *= axis->ids.size();
    std::size_t stored_in_product = 0;
    for (RowIndex row = 0; row < row_count(); ++row) {
        if (in_product(row_ids(row))) ++stored_in_product;
    }
    return alive_ + product - stored_in_product;
}

// Alive rows in the same content order as get_first_logic_value.
std::vector<Valuation::RowIndex> Valuation::ordered_rows() const {
    std::vector<RowIndex> rows;
    rows.reserve(alive_);
    for (RowIndex row = 0; row < row_count(); ++row) {
        if (values_[row] != DEAD) rows.push_back(row);
    }
    sort_rows(rows);
    return rows;
}

void Valuation::sort_rows(std::vector<RowIndex>& rows) const {
    const ValueIds& ids = ValueIds::instance();
    std::sort(rows.begin(), rows.end(), [&](RowIndex a, RowIndex b) {
        const ValueId* x = row_ids(a);
        const ValueId* y = row_ids(b);
        for (std::size_t i = 0; i < arity_; ++i) {
            if (x[i] == y[i]) continue;
            const int order = ids.compare(x[i], y[i]);
            if (order != 0) return order < 0;
        }
        return false;
    });
}

// One line per tuple: the value's name, then each column printed and followed by ";".
void Valuation::print(std::ostream& out) const {
    const ValueIds& table = ValueIds::instance();
    for_each_ordered([&](const ValueId* ids, logic_type value) {
        switch (value) {
            case TRUE:
                out << "TRUE (";
                break;
            case FALSE:
                out << "FALSE (";
                break;
            case UNKNOWN:
                out << "UNKNOWN (";
                break;
            case INCONSISTENT:
                out << "INCONSISTENT (";
                break;
        }
        for (std::size_t i = 0; i < arity_; ++i) out << table.value(ids[i])->print(true) << ";";
        out << ")\n";
    });
}

// A tuple of zero columns is inside vacuously, so callers test product_ first.
bool Valuation::in_product(const ValueId* ids) const {
    for (std::size_t i = 0; i < arity_; ++i) {
        if (!on_unknown_axis(i, ids[i])) return false;
    }
    return true;
}

const std::vector<ValueId>* Valuation::unknown_axis(std::size_t column) const {
    return product_ == nullptr ? nullptr : &product_->axes[column]->ids;
}

// Membership is a bitmap indexed by id; an id past its end is not on the axis.
bool Valuation::on_unknown_axis(std::size_t column, ValueId id) const {
    if (product_ == nullptr) return false;
    const std::vector<bool>& members = product_->axes[column]->members;
    return id < members.size() && members[id];
}

// Every tuple of the axes' cross product now reads as unknown without being stored; any earlier
// product is replaced, and stored rows are untouched. Each axis keeps its id list for walking and
// a bitmap sized to its largest id + 1 for lookups.
void Valuation::set_unknown_product(std::vector<std::vector<ValueId>> axes) {
    if (!arity_set_) set_arity(axes.size());
    auto product = std::make_unique<Product>();
    for (auto& ids : axes) {
        auto axis = std::make_shared<Axis>();
        for (ValueId id : ids) {
            if (id >= axis->members.size()) axis->members.resize(id + 1, false);
            axis->members[id] = true;
        }
        axis->ids = std::move(ids);
        product->axes.push_back(std::move(axis));
    }
    product_ = std::move(product);
}

// Takes the other table's axes for the given columns by shared pointer, so the axes are not
// copied; the other table must hold a product.
void Valuation::share_unknown_product(const Valuation& other,
                                      const std::vector<std::size_t>& columns) {
    if (!arity_set_) set_arity(columns.size());
    auto product = std::make_unique<Product>();
    for (std::size_t column : columns) product->axes.push_back(other.product_->axes[column]);
    product_ = std::move(product);
}

// Pointers into the axes' id lists, valid while the product lives.
Valuation::Ranges Valuation::product_ranges() const {
    Ranges ranges;
    for (const auto& axis : product_->axes) ranges.push_back(&axis->ids);
    return ranges;
}

// Visits the undecided product tuples whose masked columns equal the key's. A masked key id off
// its axis matches nothing, so nothing is visited; mask 0b1 with key[0] on axis 0 walks key[0]
// against every other axis.
void Valuation::for_each_undecided(std::uint32_t mask, const ValueId* key,
                                   const std::function<void(const ValueId*)>& visit) const {
    if (product_ == nullptr) return;
    // Each position ranges over its axis, or only over the key's id where the mask fixes it.
    std::vector<std::vector<ValueId>> fixed(arity_);
    Ranges ranges = product_ranges();
    for (std::size_t i = 0; i < arity_ && i < MAX_KEY_COLUMNS; ++i) {
        if ((mask & (1u << i)) == 0) continue;
        if (!on_unknown_axis(i, key[i])) return;
        fixed[i] = {key[i]};
        ranges[i] = &fixed[i];
    }
    walk_undecided(ranges, [&visit](const ValueId* ids) {
        visit(ids);
        return false;
    });
}

// Stores every undecided tuple as an UNKNOWN row and then drops the product, so the table reads
// the same with every tuple explicit.
void Valuation::materialize() {
    if (product_ == nullptr) return;
    // Each tuple is stored as it is walked: the walk asks only whether the tuple it stands on is
    // stored. When the memory bound stops it, the tuples stored so far read as they did.
    walk_undecided(product_ranges(), [&](const ValueId* ids) {
        insert_row(ids, UNKNOWN);
        return false;
    });
    product_.reset();
}

}  // namespace Morvel
