// Menus: moving through their lines, and where each line stands on the screen, which the drawing
// and the pointer share.
#include "ui/Ui.h"
#include "ui/Layer.h"

#include <imgui.h>
#include <algorithm>
#include <cmath>

namespace brelt::ui {

namespace {

// A menu's rows at most this share of the screen's height each, and all of them together at most
// this share; the title takes this many rows, a line under the items this part of one.
constexpr float largestRowShare = 0.06f, menuHeightShare = 0.9f, titleRows = 1.7f, footerRow = 0.75f;
// The panel's width as a share of the screen's, and the letters' height as a share of a row's.
constexpr float menuWidthShare = 0.66f, letterShare = 0.62f, titleLetterShare = 0.8f;
const ImU32 menuBackground = IM_COL32(8, 10, 18, 225), menuChosenRow = IM_COL32(70, 90, 150, 235),
            menuText = IM_COL32(235, 235, 240, 255), menuReadText = IM_COL32(175, 180, 195, 255),
            menuTitle = IM_COL32(255, 220, 110, 255), menuFooter = IM_COL32(160, 170, 190, 255);

// The brightness's box of the dark takes this many rows under the lines; its marks are a square of
// this share of a row each, of these greys as the finished picture has them at brightness 1
// (lifted by the same curve as the picture is).
constexpr float markRows = 3.0f, markSide = 1.6f;
constexpr float barelySeenGrey = 0.035f, clearlySeenGrey = 0.14f;
const ImU32 markBox = IM_COL32(0, 0, 0, 255);

struct MenuLayout {
    float left = 0.0f, right = 0.0f, top = 0.0f, row = 0.0f;
    // The brightness's box under the lines: where it begins and how many rows it takes (0: none).
    float markTop = 0.0f, marks = 0.0f;
    float itemTop(int item) const { return top + row * (titleRows + float(item)); }
    float footerTop() const { return markTop + row * marks; }
};

MenuLayout layOut(const Menu& menu, float width, float height) {
    const float marks = menu.markBrightness > 0.0f ? markRows : 0.0f;
    const float rows = titleRows + float(menu.items.size()) + marks + footerRow * float(menu.footer.size()) + 0.5f;
    MenuLayout layout;
    layout.row = std::min(largestRowShare * height, menuHeightShare * height / rows);
    layout.left = 0.5f * width * (1.0f - menuWidthShare);
    layout.right = width - layout.left;
    layout.top = 0.5f * (height - rows * layout.row);
    layout.markTop = layout.itemTop(int(menu.items.size()));
    layout.marks = marks;
    return layout;
}

// Borrowed, not owned: the menu is read again at each draw, so it must outlive its showing. Null
// when no menu is up.
const Menu* menuShown = nullptr;

} // namespace

// Gives -1 when no line can be chosen, an empty menu included.
int firstChoice(const Menu& menu) {
    for (int i = 0; i < int(menu.items.size()); ++i)
        if (menu.items[size_t(i)].choosable) return i;
    return -1;
}

MenuAnswer moveInMenu(Menu& menu, MenuMove move) {
    const int count = int(menu.items.size());
    switch (move) {
    case MenuMove::Up:
    case MenuMove::Down: {
        // Up goes forward by count - 1, which modulo count is one back without a negative index:
        // of 5 items, from 0 it tries 4, then 3.
        const int step = move == MenuMove::Down ? 1 : count - 1;
        // The last try comes back to the starting line, so a lone choosable line stays selected;
        // an empty menu skips the loop and its modulo by zero.
        for (int i = 1; i <= count; ++i) {
            const int next = (menu.selected + step * i) % count;
            if (menu.items[size_t(next)].choosable) {
                menu.selected = next;
                break;
            }
        }
        return MenuAnswer::None;
    }
    case MenuMove::Left: return MenuAnswer::Lower;
    case MenuMove::Right: return MenuAnswer::Higher;
    case MenuMove::Choose:
        // The range test comes before the index, as selected may be the -1 of firstChoice.
        return menu.selected >= 0 && menu.selected < count && menu.items[size_t(menu.selected)].choosable ? MenuAnswer::Taken
                                                                                                      : MenuAnswer::None;
    case MenuMove::Back: return MenuAnswer::Back;
    }
    return MenuAnswer::None;
}

// Needs the same width and height as drawMenu, or the pointer misses the drawn rows. It leaves the
// selection alone.
int menuItemAt(const Menu& menu, float x, float y, float width, float height) {
    const MenuLayout layout = layOut(menu, width, height);
    if (x < layout.left || x > layout.right) return -1;
    // The top edge counts and the bottom one does not, so a point between two rows belongs to the
    // lower one.
    for (int i = 0; i < int(menu.items.size()); ++i)
        if (menu.items[size_t(i)].choosable && y >= layout.itemTop(i) && y < layout.itemTop(i) + layout.row) return i;
    return -1;
}

void showMenu(const Menu* menu) {
    menuShown = menu;
}

const Menu* shownMenu() {
    return menuShown;
}

void drawMenu(float width, float height) {
    if (!menuShown) return;
    const Menu& menu = *menuShown;
    const MenuLayout layout = layOut(menu, width, height);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    const float footerTop = layout.footerTop(), marks = layout.marks;
    const float bottom = footerTop + layout.row * (footerRow * float(menu.footer.size()) + 0.5f);
    draw->AddRectFilled(ImVec2(layout.left, layout.top), ImVec2(layout.right, bottom), menuBackground);
    const float pad = 0.5f * layout.row;
    const float titleSize = titleLetterShare * layout.row * 1.25f, size = letterShare * layout.row;
    ImFont *titleFont = fontFor(titleSize), *font = fontFor(size);
    const ImVec2 titleWidth = titleFont->CalcTextSizeA(titleSize, 1e6f, 0.0f, menu.title.c_str());
    draw->AddText(titleFont, titleSize, ImVec2(0.5f * (width - titleWidth.x), layout.top + 0.5f * (titleRows * layout.row - titleSize)),
                  menuTitle, menu.title.c_str());
    for (int i = 0; i < int(menu.items.size()); ++i) {
        const MenuItem& item = menu.items[size_t(i)];
        const float top = layout.itemTop(i), textTop = top + 0.5f * (layout.row - size);
        if (i == menu.selected && item.choosable)
            draw->AddRectFilled(ImVec2(layout.left + 0.3f * pad, top), ImVec2(layout.right - 0.3f * pad, top + layout.row), menuChosenRow);
        const ImU32 colour = item.choosable ? menuText : menuReadText;
        draw->AddText(font, size, ImVec2(layout.left + pad, textTop), colour, item.label.c_str());
        if (!item.value.empty()) {
            const float valueWidth = font->CalcTextSizeA(size, 1e6f, 0.0f, item.value.c_str()).x;
            draw->AddText(font, size, ImVec2(layout.right - pad - valueWidth, textTop), colour, item.value.c_str());
        }
    }
    if (marks > 0.0f) {
        // The box of the dark, and the two marks in it as the brightness lifts them.
        const float side = markSide * layout.row, middle = 0.5f * width, top = layout.markTop + 0.5f * (marks * layout.row - side);
        draw->AddRectFilled(ImVec2(middle - 2.5f * side, layout.markTop + 0.2f * layout.row),
                            ImVec2(middle + 2.5f * side, layout.markTop + (marks - 0.2f) * layout.row), markBox);
        const float greys[2] = {barelySeenGrey, clearlySeenGrey};
        for (int k = 0; k < 2; ++k) {
            const int level = int(std::lround(255.0 * std::pow(double(greys[k]), 1.0 / double(menu.markBrightness))));
            const float left = middle + (k == 0 ? -1.5f : 0.5f) * side;
            draw->AddRectFilled(ImVec2(left, top), ImVec2(left + side, top + side), IM_COL32(level, level, level, 255));
        }
    }
    const float footerSize = letterShare * footerRow * layout.row;
    ImFont* footerFont = fontFor(footerSize);
    for (size_t i = 0; i < menu.footer.size(); ++i) {
        const float top = footerTop + layout.row * (0.25f + footerRow * float(i));
        const float lineWidth = footerFont->CalcTextSizeA(footerSize, 1e6f, 0.0f, menu.footer[i].c_str()).x;
        draw->AddText(footerFont, footerSize, ImVec2(0.5f * (width - lineWidth), top), menuFooter, menu.footer[i].c_str());
    }
}

} // namespace brelt::ui
