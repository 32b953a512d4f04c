#pragma once

// Inline "data:image/…;base64,…" pictures of messages, decoded without
// trusting what the payload declares: the decode is bounded by the box it
// is shown in and by an allocation limit.

#include "app_export.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace data_image {

// The most room a data image takes, and the Qt allocation a picture may
// need at most before it is refused (MiB).
inline constexpr QSize kDataImageBox { 300, 300 };
inline constexpr int kMaxImageAllocationMiB = 256;

// The picture of a "data:image/…;base64,…" address decoded at the size it
// is shown at (cover fit into at most `box`, never enlarged). A null image
// for a missing ",", a payload that is not base64, a picture that does not
// decode, or one that declares a size beyond the allocation limit.
APP_EXPORT QImage decodeDataImage(const QString& dataAddress, QSize box = kDataImageBox);
// Whether the address's payload is base64 of a readable picture of
// acceptable declared size (only the header is read).
APP_EXPORT bool isDecodableDataImage(const QString& dataAddress);

} // namespace data_image
