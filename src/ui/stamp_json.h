#pragma once
// Stamps as text: the small JSON the clipboard carries and the stamps file holds per Map_16
// number. Text from outside (another program's clipboard, an edited file) is read bounded and
// refused whole when anything does not fit.
//
//   {"format": "varnel-stamp", "version": 1, "map16": 3, "width": 2, "height": 1, "tiles": [17, 18]}

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "editing/map_stamp.h"
#include "room/room_data.h"

class QMimeData;

namespace varnel::ui {

inline constexpr const char* kStampFormat = "varnel-stamp";
inline constexpr qsizetype kStampTextLimit = 1 << 20;  // a whole room's stamp is about 100 KB

QJsonObject StampToJsonObject(const Stamp& stamp);
// Null when the object is not a stamp of this format (wrong format or version, sizes outside
// 1..128, a tile count other than width x height, a tile outside 0..0xFFFF).
std::optional<Stamp> StampFromJsonObject(const QJsonObject& object);

QString StampToText(const Stamp& stamp);
std::optional<Stamp> StampFromText(const QString& text);

// The stamp's picture as the map's foreground shows it (RGB32).
QImage StampImage(const RoomData& room, const Stamp& stamp);

// What the clipboard gets for a copy: the text and the picture (offered as PNG).
QMimeData* StampMimeData(const RoomData& room, const Stamp& stamp);

}  // namespace varnel::ui
