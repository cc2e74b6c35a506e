// The character-cell debug overlay: a grid of 32 x 32-unit cells over the 1920 x 1080 screen
// (60 x 33, the spare 24 units split above and below), each with a colour and one character
// from 32 to 95. Lower-case letters are stored upper-case; other characters show as '?'.
// GL thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace rinto {

class DebugInfo {
public:
    // The grid covers `screenWidth` x `screenHeight` logical units with square cells of
    // `cellSize`.
    DebugInfo(unsigned screenWidth, unsigned screenHeight, unsigned cellSize);
    ~DebugInfo();
    DebugInfo(const DebugInfo&) = delete;
    DebugInfo& operator=(const DebugInfo&) = delete;

    // White text at cell (x, y); text beyond the row end is cut, rows outside are ignored.
    void Print(int x, int y, const char* text);
    // `rgb` is 0xRRGGBB.
    void PrintC(int x, int y, uint32_t rgb, const char* text);
    void PrintF(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void PrintCF(int x, int y, uint32_t rgb, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void Clear();
    // Draws nothing when every cell is blank; otherwise one quad per character.
    void Render();

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // The stored character of a cell, 0 outside the grid (tests, tools).
    char CharAt(int x, int y) const;
    uint32_t ColorAt(int x, int y) const;

private:
    struct Cell {
        uint32_t rgb;
        char character;
    };
    void BuildTexture();

    int columns_;
    int rows_;
    float cellSize_;
    float screenWidth_;
    float screenHeight_;
    float originY_;
    std::vector<Cell> cells_;
    unsigned texture_ = 0;
    // Scratch vertex array, kept to avoid an allocation per frame.
    std::vector<uint8_t> vertices_;
};

}  // namespace rinto
