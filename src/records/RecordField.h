#pragma once

// A public record field with its plain getter and setter (no side effects).
// The member comes last so that a default can follow the macro:
//     VEMBRO_FIELD(int, version, Version) = -1;
#define VEMBRO_FIELD(Type, name, Name)                         \
    Type get##Name() const { return name; }                    \
    void set##Name(const Type &value_) { name = value_; }      \
    Type name

// A field whose setter derives other fields; only the getter is generated.
#define VEMBRO_FIELD_GET(Type, name, Name)                     \
    Type get##Name() const { return name; }                    \
    Type name
