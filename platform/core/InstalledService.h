#pragma once

#include <memory>

// The one installed form of a service (the run's HTTP client, SDK or notification layer), or
// null when the run installed none and the service's stand-in answers.
template <class Service>
std::unique_ptr<Service>& InstalledService() {
    static std::unique_ptr<Service> installed;
    return installed;
}

// The installed form, else the stand-in.
template <class Service, class StandIn>
Service& InstalledOr() {
    static StandIn standIn;
    std::unique_ptr<Service>& installed = InstalledService<Service>();
    return installed ? *installed : standIn;
}
