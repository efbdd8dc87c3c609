#pragma once
// Sharing the selected file with one account or with everybody, with the points it earns.

class OperationContext;

class Sharing
{
public:
    explicit Sharing(OperationContext &context) : m_context(context) {}

    void ShareWithPerson();
    void ShareWithAll();

private:
    OperationContext &m_context;
};
