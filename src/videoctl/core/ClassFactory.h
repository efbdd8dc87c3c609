#pragma once
// What DllGetClassObject hands out: it makes controls. Hosts see no other type of the library;
// everything after creation goes through the control's meta-object.

class QWidget;

class ClassFactory
{
public:
    virtual ~ClassFactory() = default;
    // A new control owned by parent (or by the caller when parent is null).
    virtual QWidget *CreateInstance(QWidget *parent) = 0;
};
