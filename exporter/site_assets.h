// The style sheet and the script that every exported page carries inline,
// so that a page needs nothing beside it, from file:// as from a server.
#ifndef QH_EXPORTER_SITE_ASSETS_H_
#define QH_EXPORTER_SITE_ASSETS_H_

#include <string_view>

namespace qh {

// The style sheet: light and dark colours after prefers-color-scheme, a
// print style, and text blocks in a monospaced font with box drawing (see
// the comment at the font in site_assets.cc).
extern const std::string_view kSiteStyle;

// The script of a page with the table of chapters: shows the search box
// and filters the table as the user types ("/" goes to the box, Enter opens
// the first chapter shown, Escape empties it). Without it the page shows
// the whole table and no box.
extern const std::string_view kFilterScript;

}  // namespace qh

#endif  // QH_EXPORTER_SITE_ASSETS_H_
