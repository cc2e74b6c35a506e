// Writes JSON text for `--json` outputs: objects and arrays nested as they are opened, each
// member on its own line, strings escaped (UTF-8 passes through; control characters become
// \u escapes). The caller pairs every Begin with its End.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rinto::tool::route {

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of the object being written.
    void Key(std::string_view name);
    void String(std::string_view value);
    void Number(long long value);
    void Bool(bool value);
    void Null();

    // Key then value, for the common case.
    template <typename Value>
    void Member(std::string_view name, const Value& value) {
        Key(name);
        Write(value);
    }

    const std::string& Text() const { return text_; }

private:
    void Write(std::string_view value) { String(value); }
    void Write(const std::string& value) { String(value); }
    void Write(const char* value) { value ? String(value) : Null(); }
    void Write(bool value) { Bool(value); }
    void Write(int value) { Number(value); }
    void Write(unsigned value) { Number(value); }
    void Write(long long value) { Number(value); }
    void Write(unsigned long long value) { Number(static_cast<long long>(value)); }
    void Write(long value) { Number(value); }
    void Write(unsigned long value) { Number(static_cast<long long>(value)); }

    void BeforeValue();
    void Quote(std::string_view value);
    void Open(char bracket);
    void Close(char bracket);
    void NewLine();

    std::string text_;
    std::vector<bool> first_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};

}  // namespace rinto::tool::route
