#pragma once
// The fields the world's sum of every tick reads, each telling of its own writes, so that the
// sum takes again only what a write changed.
#include "world/EntitySums.h"

#include <cstring>

// A field that the world's sum of every tick reads (world/EntitySums.h): it reads and converts
// as its value does, and a write that changes its bits tells Field, which marks the entity it
// belongs to (Field names the member, world/Entity.h) or counts one more write of the state it
// belongs to. A counted field counts its making too: a record made where another was (a bag, a
// profile made anew in the room of the last) is never taken for the one the sum read.
template <typename T, typename Field>
class SummedField {
public:
    using Value = T;
    SummedField() { Field::Made(); }
    explicit SummedField(T value) : value_(value) { Field::Made(); }
    SummedField(const SummedField&) = delete;
    operator T() const { return value_; }
    T operator->() const { return value_; }
    SummedField& operator=(T value)
    {
        Put(value);
        return *this;
    }
    SummedField& operator=(const SummedField& other) { return *this = other.value_; }
    template <typename U>
    SummedField& operator|=(U bits) { return *this = (T)(value_ | bits); }
    template <typename U>
    SummedField& operator&=(U bits) { return *this = (T)(value_ & bits); }
    template <typename U>
    SummedField& operator^=(U bits) { return *this = (T)(value_ ^ bits); }
    template <typename U>
    SummedField& operator+=(U amount) { return *this = (T)(value_ + amount); }
    template <typename U>
    SummedField& operator-=(U amount) { return *this = (T)(value_ - amount); }
    template <typename U>
    SummedField& operator*=(U amount) { return *this = (T)(value_ * amount); }
    template <typename U>
    SummedField& operator/=(U amount) { return *this = (T)(value_ / amount); }
    SummedField& operator++() { return *this = (T)(value_ + 1); }
    SummedField& operator--() { return *this = (T)(value_ - 1); }

private:
    void Put(T value)
    {
        // The bits, not the value: 0 and -0 are two sums, and a NaN is written as any other.
        if (memcmp(&value, &value_, sizeof value) == 0) return;
        value_ = value;
        Field::Changed(this);
    }
    T value_{};
};

// An item's stack and a slot of the bag: a change counts one more write of the bag
// (EntitySums::bagWrites), so that the sum reads the bag again only after one.
struct SummedInBag {
    static void Made() { ++TheEntitySums.bagWrites; }
    static void Changed(void*) { ++TheEntitySums.bagWrites; }
};
// The level's own state that the sum reads every tick (the objectives' progress, what the
// events found, the player's resources): a change counts one more write of it
// (EntitySums::levelWrites).
struct SummedInLevel {
    static void Made() { ++TheEntitySums.levelWrites; }
    static void Changed(void*) { ++TheEntitySums.levelWrites; }
};
// An entity's own: its entity is listed, and marked, as the level takes it in.
struct MarksItsEntity {
    static void Made() {}
};
