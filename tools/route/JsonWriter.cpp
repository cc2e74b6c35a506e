/*
 * Builds JSON text in one string, using a stack with an entry per open container to decide on
 * commas and indentation. Values and keys pass through BeforeValue before they write anything. A
 * key must be followed by exactly one value, which then stays on the key's line.
 */
#include "route/JsonWriter.h"

#include <cstdio>

namespace rinto::tool::route {

void JsonWriter::NewLine() {
    text_ += '\n';
    // Two spaces for each open container, so the depth of the stack must be right before this is
    // called.
    text_.append(first_.size() * 2, ' ');
}

void JsonWriter::BeforeValue() {
    // Key has already written the comma and the line break for this member, so its value just
    // clears the flag.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (first_.empty()) return;
    if (!first_.back()) text_ += ',';
    first_.back() = false;
    NewLine();
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    text_ += bracket;
    first_.push_back(true);
}

void JsonWriter::Close(char bracket) {
    const bool empty = first_.back();
    // Popping before NewLine puts the bracket at the parent's indentation. An empty container
    // stays on one line, as in {}. Calling this with nothing open would read an empty vector.
    first_.pop_back();
    if (!empty) NewLine();
    text_ += bracket;
    if (first_.empty()) text_ += '\n';
}

void JsonWriter::BeginObject() {
    Open('{');
}
void JsonWriter::EndObject() {
    Close('}');
}
void JsonWriter::BeginArray() {
    Open('[');
}
void JsonWriter::EndArray() {
    Close(']');
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    Quote(name);
    text_ += ": ";
    afterKey_ = true;
}

void JsonWriter::String(std::string_view value) {
    BeforeValue();
    Quote(value);
}

void JsonWriter::Quote(std::string_view value) {
    text_ += '"';
    for (const char c : value) {
        switch (c) {
            case '"':
                text_ += "\\\"";
                break;
            case '\\':
                text_ += "\\\\";
                break;
            case '\n':
                text_ += "\\n";
                break;
            case '\t':
                text_ += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    text_ += escape;
                } else {
                    text_ += c;
                }
        }
    }
    text_ += '"';
}

void JsonWriter::Number(long long value) {
    BeforeValue();
    text_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    text_ += "null";
}

}  // namespace rinto::tool::route
