#pragma once
// One corner of a gradient fill: a position in pixels and 16-bit colour
// channels whose high byte holds the intensity.

#include <QtGlobal>

struct GradientVertex
{
    qint32 x = 0;
    qint32 y = 0;
    quint16 Red = 0;
    quint16 Green = 0;
    quint16 Blue = 0;
    quint16 Alpha = 0;
};
