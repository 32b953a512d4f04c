#pragma once

#include "app_export.h"

#include <QColor>
#include <QString>
#include <QStringView>

#include <array>

// The nick auras, in the order of the aura pickers. The value names are what
// the own settings store and what clients exchange in published nick styles,
// so they are spelt exactly as below and never reordered.
class APP_EXPORT NickAura {
public:
    enum Value : quint8 {
        none,
        heart,
        kiss,
        storm,
        stars,
        notes,
        moons,
        flowers,
        butterflies,
        fire,
        airplane,
        sunny,
        diamond,
        rainbow,
        lightning,
        crown,
        clover,
        waves,
        snowflake,
        sparkle,
        paw,
        cherry,
        unicorn,
        rocket,
        cat,
        dog,
        fox,
        panda,
        penguin,
        turtle,
        dolphin,
        octopus,
        ladybug,
        bee,
        crab,
        fish,
        ghost,
        alien,
        skull,
        devil,
        monster,
        wizard,
        fairy,
        vampire,
        pumpkin,
        zombie,
        bat,
        spider,
        witch,
        blackCat,
        spiderweb,
        haunted,
        party,
        confetti,
        balloon,
        gift,
        cake,
        cookie,
        pizza,
        candy,
        cocktail,
        lollipop,
        sunflower,
        palm,
        cactus,
        mushroom,
        seedling,
        leaf,
        herb,
        tulip,
        shell,
        whale,
        shark,
        jellyfish,
        star,
        comet,
        planet,
        ufo,
        anchor,
        guitar,
        microphone,
        drum,
        trophy,
        soccer,
        basketball,
        medal,
        gamepad,
        dice,
        crystal,
        candle,
        bell,
        key,
        shield,
    };
    static constexpr int kCount = 93;

    constexpr NickAura(Value value = none)
        : _value(value)
    {
    }
    constexpr operator Value() const { return _value; }

    // Every aura in picker order.
    static const std::array<NickAura, kCount>& values();
    // The aura whose name equals `name` exactly (case-sensitive); none otherwise.
    static NickAura fromId(QStringView name);

    // The value name ("fire", "blackCat").
    QString name() const;
    // Short Spanish caption shown under the emoji in the pickers.
    QString label() const;
    // The ornament; empty for none (the pickers show "🚫" for it).
    QString emoji() const;
    // Accent colour marking the selected aura and its caption.
    QColor color() const;
    // "NickAura." followed by the name.
    QString toString() const;

private:
    Value _value;
};
