#pragma once
// Reaches a window's control by its object name. A missing control fails the test with its name
// and type (and ends the test body through an exception) instead of crashing on a null pointer.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

template <class T> T* FindChild(const QObject* owner, const QString& name) {
    T* child = owner == nullptr ? nullptr : owner->findChild<T*>(name);
    if (child == nullptr) {
        const std::string message = std::string("no ") + T::staticMetaObject.className() + " named \"" +
                                    name.toStdString() + "\" in the window";
        ADD_FAILURE() << message;
        throw std::runtime_error(message);
    }
    return child;
}
template <class T> T* FindChild(const QObject& owner, const QString& name) {
    return FindChild<T>(&owner, name);
}
template <class T, class TOwner> T* FindChild(const std::unique_ptr<TOwner>& owner, const QString& name) {
    return FindChild<T>(owner.get(), name);
}
